#include "base/data/GXmlDataset.h"

#include <strings.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/data/FileReading.h"
#include "base/data/Scrambling.h"
#include "base/text/TextRoutines.h"
#include "base/text/ValueLists.h"
#include "host/core/XmlText.h"
#include "host/files/w32atomic.h"

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// TinyXML recurses once per level of nesting. The game's files nest a few
// levels; anything deeper than this is refused as unreadable.
constexpr int kMaxDepth = 256;

TiXmlElement* FirstElement(TiXmlNode* node, const char* name) {
  return name != nullptr ? node->FirstChildElement(name) : node->FirstChildElement();
}

GXmlDataset* AsXml(GDataset* handle) { return dynamic_cast<GXmlDataset*>(handle); }

// The forms the setters write numbers in: "%ld" and "%f".
std::string FormatInt(int32_t value) { return std::to_string(value); }

std::string FormatFloat(float value) {
  const double wide = value;
  const int length = std::snprintf(nullptr, 0, "%f", wide);
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, "%f", wide);
  return text;
}

// The items in order with the separator between them; "" for an empty list.
template <typename T, typename Format>
std::string Join(const GArray<T>& list, const char* separator, Format format) {
  std::string text;
  for (int i = 0; i < list.Count(); ++i) {
    if (i > 0 && separator != nullptr) text += separator;
    text += format(*list.At(i));
  }
  return text;
}

std::string Utf8Of(const GWideString& value) {
  std::unique_ptr<char[]> utf8 = value.ToUtf8();
  return utf8 ? std::string(utf8.get()) : std::string();
}

GWideString FromUtf8(const char* text) {
  GWideString result;
  result.FromUtf8(text);
  return result;
}

// The document is read as UTF-8 whatever its declaration names (a stray
// byte taken as its Windows-1252 letter), and so it is written: a declaration
// that names another encoding is made to name UTF-8, so a saved file holds
// what it declares.
void DeclareUtf8(TiXmlDocument& document) {
  for (TiXmlNode* node = document.FirstChild(); node != nullptr; node = node->NextSibling()) {
    TiXmlDeclaration* declaration = node->ToDeclaration();
    if (declaration == nullptr || *declaration->Encoding() == '\0') continue;
    if (strcasecmp(declaration->Encoding(), "utf-8") == 0) continue;
    *declaration = TiXmlDeclaration(declaration->Version(), "utf-8", declaration->Standalone());
  }
}

// Every element under `top`, `top` included, and every attribute of them.
std::unordered_set<const void*> NodesUnder(TiXmlElement* top) {
  std::unordered_set<const void*> nodes;
  std::vector<TiXmlElement*> pending{top};
  while (!pending.empty()) {
    TiXmlElement* element = pending.back();
    pending.pop_back();
    nodes.insert(element);
    for (TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) nodes.insert(a);
    for (TiXmlElement* e = element->FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
      pending.push_back(e);
  }
  return nodes;
}

}  // namespace

GXmlDataset::GXmlDataset() : tree_(this) {}

GXmlDataset::GXmlDataset(TiXmlElement* element) : element_(element), tree_(this) {}

GXmlDataset::GXmlDataset(GXmlDataset* tree, TiXmlElement* element, TiXmlAttribute* attribute)
    : attribute_(attribute), element_(element), tree_(tree) {}

GXmlDataset::~GXmlDataset() {
  DeleteChildren();
  delete document_;
}

void GXmlDataset::DeleteChildren() {
  for (GArray<GXmlDataset*>* list : {&children_, &retired_}) {
    for (int i = 0; i < list->Count(); ++i) delete *list->At(i);
    list->Clear();
  }
}

// Handles and document go; the handle then stands for nothing until it
// parses a new document or finds a top-level element in one.
void GXmlDataset::DropDocument() {
  DeleteChildren();
  delete document_;
  document_ = nullptr;
  element_ = nullptr;
  attribute_ = nullptr;
  bom_ = false;
  unread_ = 0;
}

int GXmlDataset::ParseText(std::string text) {
  document_ = new (std::nothrow) TiXmlDocument;
  if (document_ == nullptr) return 0;
  bom_ = text.compare(0, 3, kUtf8Bom) == 0;
  if (!host::ParseXmlText(*document_, std::move(text), kMaxDepth, TIXML_ENCODING_UTF8, &unread_)) return 0;
  DeclareUtf8(*document_);
  return 1;
}

int GXmlDataset::Load(const char* path, uint8_t key) {
  if (path == nullptr) return 0;
  DropDocument();
  int32_t length = 0;
  std::unique_ptr<char[]> text(ReadWholeFile(path, &length));
  if (text == nullptr) return 0;
  if (key != 0) UnscrambleBytes(text.get(), nullptr, static_cast<size_t>(length), key);
  if (ParseText(std::string(text.get(), static_cast<size_t>(length))) == 0) {
    DropDocument();
    return 0;
  }
  return 1;
}

int GXmlDataset::LoadFromText(const GWideString& text) {
  DropDocument();
  return ParseText(text.Narrow());
}

// The document is printed in memory, scrambled and handed to the host as a
// whole, so a failure at any point leaves the previous file as it was. A
// document that failed to parse is not written.
int GXmlDataset::Save(const char* path, uint8_t key) {
  if (document_ == nullptr || path == nullptr || document_->Error()) return 0;
  TiXmlPrinter printer;
  if (!document_->Accept(&printer)) return 0;
  std::string text = bom_ ? kUtf8Bom + printer.Str() : printer.Str();
  if (key != 0) UnscrambleBytes(text.data(), nullptr, text.size(), key);
  return host::WriteFileAtomic(path, text.data(), text.size()) ? 1 : 0;
}

GXmlDataset* GXmlDataset::Adopt(TiXmlElement* element, TiXmlAttribute* attribute) {
  auto* handle = new (std::nothrow) GXmlDataset(tree_, element, attribute);
  if (handle == nullptr) return nullptr;
  const int count = children_.Count();
  if (children_.Append(handle) == count) {  // the list could not grow
    delete handle;
    return nullptr;
  }
  return handle;
}

GXmlDataset* GXmlDataset::HandleFor(TiXmlElement* element) {
  for (int i = 0; i < children_.Count(); ++i)
    if ((*children_.At(i))->element_ == element) return *children_.At(i);
  return Adopt(element, nullptr);
}

GXmlDataset* GXmlDataset::HandleFor(TiXmlAttribute* attribute) {
  for (int i = 0; i < children_.Count(); ++i)
    if ((*children_.At(i))->attribute_ == attribute) return *children_.At(i);
  return Adopt(nullptr, attribute);
}

// On a root handle the element found becomes the handle's own element, also
// when nothing is found; a document without any node leaves it alone.
GXmlDataset* GXmlDataset::Child(const char* name) {
  TiXmlElement* found = nullptr;
  if (document_ != nullptr) {
    if (document_->NoChildren()) return nullptr;
    element_ = found = FirstElement(document_, name);
  } else if (element_ != nullptr) {
    found = FirstElement(element_, name);
  }
  return found != nullptr ? HandleFor(found) : nullptr;
}

GXmlDataset* GXmlDataset::NextChild(GDataset* current, const char* name) {
  GXmlDataset* previous = AsXml(current);
  if (previous == nullptr || previous->element_ == nullptr || element_ == nullptr ||
      previous->element_ == element_ || previous->element_ == element_->LastChild())
    return nullptr;
  TiXmlElement* candidate = previous->element_->NextSiblingElement();
  if (candidate == nullptr || (name != nullptr && StrCompare(candidate->Value(), name) != 0)) return nullptr;
  return HandleFor(candidate);
}

GXmlDataset* GXmlDataset::AddChild(const GWideString& name) {
  TiXmlNode* parent = element_ != nullptr ? static_cast<TiXmlNode*>(element_) : document_;
  if (parent == nullptr) return nullptr;
  auto* element = new (std::nothrow) TiXmlElement(name.Narrow());
  if (element == nullptr) return nullptr;
  parent->LinkEndChild(element);
  return Adopt(element, nullptr);
}

int GXmlDataset::RemoveNode() {
  if (element_ == nullptr) return 0;
  TiXmlNode* parent = element_->Parent();
  if (parent == nullptr || parent->ToElement() == nullptr) return 0;
  TiXmlElement* removed = element_;
  tree_->Forget(NodesUnder(removed));
  Detach();
  parent->RemoveChild(removed);
  return 1;
}

// Detaches every handle below this one that stands for a node in `gone`.
void GXmlDataset::Forget(const std::unordered_set<const void*>& gone) {
  for (int i = 0; i < children_.Count();) {
    GXmlDataset* child = *children_.At(i);
    if (gone.count(child->element_) != 0 || gone.count(child->attribute_) != 0) {
      child->Detach();
      retired_.Append(child);
      children_.RemoveRange(i, 1);
    } else {
      child->Forget(gone);
      ++i;
    }
  }
}

// The handle and all it gave out stop standing for any node. They stay
// allocated until their owner goes, as callers may still hold them.
void GXmlDataset::Detach() {
  element_ = nullptr;
  attribute_ = nullptr;
  for (int i = 0; i < children_.Count(); ++i) {
    (*children_.At(i))->Detach();
    retired_.Append(*children_.At(i));
  }
  children_.Clear();
}

const char* GXmlDataset::Text() const {
  if (attribute_ != nullptr) return attribute_->Value();
  return element_ != nullptr ? element_->GetText() : nullptr;
}

int32_t GXmlDataset::GetInt(int32_t fallback) const {
  if (attribute_ != nullptr) return attribute_->IntValue();
  const char* text = Text();
  return text != nullptr ? ParseDecimal(text) : fallback;
}

float GXmlDataset::GetFloat(float fallback) const {
  const char* text = Text();
  return text != nullptr ? static_cast<float>(std::atof(text)) : fallback;
}

GWideString GXmlDataset::GetString(const char* fallback) const {
  if (attribute_ != nullptr) return GWideString(attribute_->Value());
  const char* text = Text();
  GWideString result = text != nullptr ? FromUtf8(text) : GWideString();
  return result.IsEmpty() ? GWideString(fallback) : result;
}

int GXmlDataset::GetIntList(GArray<int32_t>& list, const char* separators) const {
  const char* text = Text();
  if (text == nullptr || *text == '\0') return 0;
  ParseIntList(text, list, separators);
  return 1;
}

int GXmlDataset::GetFloatList(GArray<float>& list, const char* separators) const {
  const char* text = Text();
  if (text == nullptr || *text == '\0') return 0;
  ParseFloatList(text, list, separators);
  return 1;
}

// The text becomes the element's first child; an existing first text child
// is changed in place, so no node a handle stands for is ever deleted here.
int GXmlDataset::SetText(const char* text) {
  if (element_ == nullptr) return 0;
  TiXmlNode* first = element_->FirstChild();
  if (first != nullptr && first->ToText() != nullptr) {
    first->SetValue(text);
  } else if (first != nullptr) {
    element_->InsertBeforeChild(first, TiXmlText(text));
  } else {
    element_->InsertEndChild(TiXmlText(text));
  }
  return 1;
}

int GXmlDataset::SetInt(int32_t value) { return SetText(FormatInt(value).c_str()); }
int GXmlDataset::SetFloat(float value) { return SetText(FormatFloat(value).c_str()); }
int GXmlDataset::SetString(const GWideString& value) { return SetText(Utf8Of(value).c_str()); }

int GXmlDataset::SetIntList(const GArray<int32_t>& list, const char* separator) {
  return SetText(Join(list, separator, FormatInt).c_str());
}

int GXmlDataset::SetFloatList(const GArray<float>& list, const char* separator) {
  return SetText(Join(list, separator, FormatFloat).c_str());
}

GXmlDataset* GXmlDataset::FirstAttribute() {
  TiXmlAttribute* first = element_ != nullptr ? element_->FirstAttribute() : nullptr;
  return first != nullptr ? HandleFor(first) : nullptr;
}

GXmlDataset* GXmlDataset::NextAttribute(GDataset* current) {
  GXmlDataset* previous = AsXml(current);
  if (previous == nullptr || previous->attribute_ == nullptr || element_ == nullptr) return nullptr;
  TiXmlAttribute* next = previous->attribute_->Next();
  return next != nullptr ? HandleFor(next) : nullptr;
}

GWideString GXmlDataset::GetName() const {
  if (attribute_ != nullptr) return GWideString(attribute_->Name());
  return element_ != nullptr ? GWideString(element_->Value()) : GWideString();
}

const char* GXmlDataset::AttributeValue(const char* name) const {
  return element_ != nullptr && name != nullptr ? element_->Attribute(name) : nullptr;
}

// A value beginning with '0' or 'x' is hexadecimal ("012" is 18, "x" is 0);
// digits past 32 bits wrap.
int32_t GXmlDataset::GetAttributeInt(const char* name, int32_t fallback) const {
  const char* value = AttributeValue(name);
  if (value == nullptr || *value == '\0') return fallback;
  if (std::strspn(value, "0x") != 0)
    return static_cast<int32_t>(static_cast<uint32_t>(std::strtoul(value, nullptr, 16)));
  return ParseDecimal(value);
}

// Present but empty gives 0, not the default.
float GXmlDataset::GetAttributeFloat(const char* name, float fallback) const {
  const char* value = AttributeValue(name);
  return value != nullptr ? static_cast<float>(std::atof(value)) : fallback;
}

GWideString GXmlDataset::GetAttributeString(const char* name, const char* fallback) const {
  const char* value = AttributeValue(name);
  GWideString result = value != nullptr ? FromUtf8(value) : GWideString();
  return result.IsEmpty() ? GWideString(fallback) : result;
}

int GXmlDataset::GetAttributeIntList(const char* name, GArray<int32_t>& list, const char* separators) const {
  const char* value = AttributeValue(name);
  if (value == nullptr || *value == '\0') return 0;
  ParseIntList(value, list, separators);
  return 1;
}

int GXmlDataset::GetAttributeFloatList(const char* name, GArray<float>& list, const char* separators) const {
  const char* value = AttributeValue(name);
  if (value == nullptr || *value == '\0') return 0;
  ParseFloatList(value, list, separators);
  return 1;
}

int GXmlDataset::SetAttributeText(const char* name, const char* text) {
  if (element_ == nullptr || name == nullptr) return 0;
  element_->SetAttribute(name, text);
  return 1;
}

int GXmlDataset::SetAttributeInt(const char* name, int32_t value) {
  return SetAttributeText(name, FormatInt(value).c_str());
}

int GXmlDataset::SetAttributeFloat(const char* name, float value) {
  return SetAttributeText(name, FormatFloat(value).c_str());
}

int GXmlDataset::SetAttributeString(const char* name, const GWideString& value) {
  return SetAttributeText(name, Utf8Of(value).c_str());
}

int GXmlDataset::SetAttributeIntList(const char* name, const GArray<int32_t>& list, const char* separator) {
  return SetAttributeText(name, Join(list, separator, FormatInt).c_str());
}

int GXmlDataset::SetAttributeFloatList(const char* name, const GArray<float>& list, const char* separator) {
  return SetAttributeText(name, Join(list, separator, FormatFloat).c_str());
}
