#pragma once
// GXmlDataset: the dataset on TinyXML. A root handle, made by its user, owns
// the document it loads; element and attribute handles come from Child,
// NextChild, AddChild, FirstAttribute and NextAttribute and belong to the
// handle that gave them out. A handle gives out at most one handle per node,
// so asking twice for the same child returns the same object and repeated
// walks make no new ones.
//
// A root handle reads and writes the top-level element that its last Child
// call found. Element text and attribute values read or written by name are
// UTF-8; names, values read through attribute handles and LoadFromText use
// the ANSI code page, which is UTF-8 here as well. A document is read as
// UTF-8 whatever its declaration names, a byte that is not UTF-8 taken as its
// Windows-1252 letter; a declaration naming another encoding is made to name
// UTF-8, so that a save writes what it declares and reads back.

#include <cstdint>
#include <string>
#include <unordered_set>

#include "base/containers/GArray.h"
#include "base/data/GDataset.h"
#include "base/text/GWideString.h"

class TiXmlAttribute;
class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

class GXmlDataset : public GDataset {
 public:
  GXmlDataset();
  // A handle on an element of a document that someone else owns.
  explicit GXmlDataset(TiXmlElement* element);
  ~GXmlDataset() override;
  GXmlDataset(const GXmlDataset&) = delete;
  GXmlDataset& operator=(const GXmlDataset&) = delete;

  int Load(const char* path, uint8_t key) override;
  int Save(const char* path, uint8_t key) override;
  GXmlDataset* Child(const char* name) override;
  GXmlDataset* NextChild(GDataset* current, const char* name) override;

  int32_t GetInt(int32_t fallback) const override;
  float GetFloat(float fallback) const override;
  GWideString GetString(const char* fallback) const override;
  int GetIntList(GArray<int32_t>& list, const char* separators) const override;
  int GetFloatList(GArray<float>& list, const char* separators) const override;
  int SetInt(int32_t value) override;
  int SetFloat(float value) override;
  int SetString(const GWideString& value) override;
  int SetIntList(const GArray<int32_t>& list, const char* separator) override;
  int SetFloatList(const GArray<float>& list, const char* separator) override;

  GXmlDataset* FirstAttribute() override;
  GXmlDataset* NextAttribute(GDataset* current) override;
  GWideString GetName() const override;

  int32_t GetAttributeInt(const char* name, int32_t fallback) const override;
  float GetAttributeFloat(const char* name, float fallback) const override;
  GWideString GetAttributeString(const char* name, const char* fallback) const override;
  int GetAttributeIntList(const char* name, GArray<int32_t>& list, const char* separators) const override;
  int GetAttributeFloatList(const char* name, GArray<float>& list, const char* separators) const override;
  int SetAttributeInt(const char* name, int32_t value) override;
  int SetAttributeFloat(const char* name, float value) override;
  int SetAttributeString(const char* name, const GWideString& value) override;
  int SetAttributeIntList(const char* name, const GArray<int32_t>& list, const char* separator) override;
  int SetAttributeFloatList(const char* name, const GArray<float>& list, const char* separator) override;

  // Deletes every handle this one gave out; handles taken from it before
  // must not be used afterwards.
  void DeleteChildren();
  // Drops the handles and the document, then parses the text as a new
  // document. 0 on a parse error, which keeps the failed document.
  int LoadFromText(const GWideString& text);
  // After a Load or LoadFromText that parsed: how many bytes of the text
  // follow the end of its document (white space aside), which no node holds
  // and the parse left unread. What Save writes has none.
  size_t GetUnreadBytes() const { return unread_; }
  // Appends a new element of that name as the last child of this handle's
  // element, or of its document when it has no element, and returns a handle
  // on it; null when it has neither.
  GXmlDataset* AddChild(const GWideString& name) override;
  // Removes this handle's element, with everything under it, from its parent
  // element; 0 when there is no element or its parent is the document. Every
  // handle on the removed nodes, this one included, then stands for nothing:
  // its getters give their defaults, its setters fail, and no later lookup
  // returns it, also when a new node takes the removed node's place in memory.
  int RemoveNode();

 private:
  GXmlDataset(GXmlDataset* tree, TiXmlElement* element, TiXmlAttribute* attribute);

  int ParseText(std::string text);
  void DropDocument();
  GXmlDataset* HandleFor(TiXmlElement* element);
  GXmlDataset* HandleFor(TiXmlAttribute* attribute);
  GXmlDataset* Adopt(TiXmlElement* element, TiXmlAttribute* attribute);
  const char* Text() const;
  int SetText(const char* text);
  const char* AttributeValue(const char* name) const;
  int SetAttributeText(const char* name, const char* text);
  void Forget(const std::unordered_set<const void*>& gone);
  void Detach();

  TiXmlAttribute* attribute_ = nullptr;
  TiXmlElement* element_ = nullptr;
  TiXmlDocument* document_ = nullptr;  // owned
  GArray<GXmlDataset*> children_;      // owned, live handles
  GArray<GXmlDataset*> retired_;       // owned, handles of removed nodes
  GXmlDataset* tree_;                  // the handle at the top of this handle tree
  bool bom_ = false;                   // the parsed text began with a UTF-8 byte-order mark
  size_t unread_ = 0;                  // GetUnreadBytes
};
