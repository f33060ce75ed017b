// The readers of the files kept for the players: the profiles file, the
// top-ten file and the user pictures. The first byte picks the reader, the
// rest is the file. Whatever the bytes, reading must not fault; a profiles
// file must be writable afterwards and read back with no profile lost, and a
// record or picture that is accepted must be exactly what its format says.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/core/GProfileStore.h"
#include "app/core/GTopScores.h"
#include "app/core/UserPictures.h"
#include "base/data/Scrambling.h"
#include "fuzz/FuzzFolder.h"

namespace {

int NamedProfiles(GProfileStore& store) {
  GArray<GProfileEntry> list;
  store.ListProfiles(list);
  return list.Count();
}

void Profiles(const uint8_t* data, size_t size) {
  fuzz::WriteFile(GProfileStore::kFileName, data, size);
  const std::string folder = fuzz::Folder().string();
  GProfileStore store;
  store.SetFolder(folder.c_str());
  store.LoadProfiles();
  store.LoadCurrentProfile();
  const int before = NamedProfiles(store);
  if (store.SaveCurrentProfile() == 0) std::abort();
  GProfileStore again;
  again.SetFolder(folder.c_str());
  if (again.LoadProfiles() != GProfileStore::kLoaded) std::abort();
  if (NamedProfiles(again) < before) std::abort();
}

// The bytes are the top-ten file as it lies on disk (scrambled). Loading
// must give what the parser gives for the bytes unscrambled (a record with
// bytes after it read, and said so), keep a copy of a file it refuses or
// that is longer than a record, and tables it takes must write back to the
// same bytes.
void TopTen(const uint8_t* data, size_t size) {
  const std::filesystem::path folder = fuzz::Folder() / "top";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  fuzz::WriteFile("top/00000000.bin", data, size);
  GTopScores tables;
  const GTopScores::LoadResult result = tables.LoadChecked(0, folder.c_str());
  std::string plain(reinterpret_cast<const char*>(data), size);
  UnscrambleBytes(plain.data(), nullptr, plain.size(), 0);
  GTopScores parsed;
  GTopScores::LoadResult expected =
      size < static_cast<size_t>(GTopScores::kBytes) ? GTopScores::kShort : parsed.FromBytes(reinterpret_cast<uint8_t*>(plain.data()));
  if (expected == GTopScores::kLoaded && size > static_cast<size_t>(GTopScores::kBytes)) expected = GTopScores::kLongTail;
  if (result != expected) std::abort();
  if (std::filesystem::exists(folder / "00000000.bin.damaged") != (result != GTopScores::kLoaded)) std::abort();
  if (result != GTopScores::kLoaded && result != GTopScores::kLongTail) return;
  uint8_t back[GTopScores::kBytes];
  tables.ToBytes(back);
  if (std::memcmp(back, plain.data(), GTopScores::kBytes) != 0) std::abort();
  for (int m = 0; m < GTopScores::kModes; ++m) tables.Insert(m, *tables.GetEntry(m, 0));
}

// The bytes are a record's contents: written scrambled as record 0, the way
// the game keeps a picture, the file reader must give what the parser gives.
void Picture(const uint8_t* data, size_t size) {
  GUserPicture picture;
  const bool parsed = ParseUserPicture(data, size, picture);
  std::string file(reinterpret_cast<const char*>(data), size);
  UnscrambleBytes(file.data(), nullptr, file.size(), 0);  // the scrambling is its own inverse
  std::filesystem::create_directories(fuzz::Folder() / "pict");
  fuzz::WriteFile("pict/00000000.bin", file.data(), file.size());
  GUserPicture fromFile;
  if (ReadUserPicture(0, (fuzz::Folder() / "pict").string(), fromFile) != parsed) std::abort();
  if (!parsed) return;
  if (picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height * 3) std::abort();
  if (size != picture.pixels.size() + 4) std::abort();
  if (fromFile.pixels != picture.pixels || fromFile.width != picture.width ||
      fromFile.height != picture.height)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  switch (data[0] % 3) {
    case 0:
      Profiles(data + 1, size - 1);
      break;
    case 1:
      TopTen(data + 1, size - 1);
      break;
    default:
      Picture(data + 1, size - 1);
      break;
  }
  return 0;
}
