#pragma once
// GDataset: the property dataset every XML file of the game is read and
// written through. A handle stands for one node of a document (the document's
// root, an element or an attribute). Callers walk the tree by asking a handle
// for child handles by name and read or write typed values; the handles a
// handle gives out belong to it and die with it, so callers delete only the
// handles they made themselves.
//
// Getters never fail: a missing node, attribute or text gives the caller's
// default. Setters and file operations give 1 on success and 0 on failure.

#include <cstdint>

#include "base/containers/GArray.h"
#include "base/text/GWideString.h"

class GDataset {
 public:
  virtual ~GDataset() = default;

  // Reads the file (base folder + path) scrambled with the start value `key`
  // (0: plain) and parses it, dropping the document and handles held before.
  virtual int Load(const char* path, uint8_t key) = 0;
  // Writes the document to `path` as given, scrambled with `key`, replacing
  // the old file as a whole or not at all.
  virtual int Save(const char* path, uint8_t key) = 0;

  // The first child element of that name (any name when null), or null.
  virtual GDataset* Child(const char* name) = 0;
  // The element after `current` (other node kinds skipped) when it has that
  // name (any name when null), else null: a run of like elements ends at the
  // first element of another name.
  virtual GDataset* NextChild(GDataset* current, const char* name) = 0;
  // A new element of that name after the element's other children; null
  // when the handle stands for no element or document.
  virtual GDataset* AddChild(const GWideString& name) = 0;

  // The element's text, or the attribute's value, read as a number, a UTF-16
  // string or a list; `separators` are the characters between list items.
  virtual int32_t GetInt(int32_t fallback) const = 0;
  virtual float GetFloat(float fallback) const = 0;
  virtual GWideString GetString(const char* fallback) const = 0;
  virtual int GetIntList(GArray<int32_t>& list, const char* separators) const = 0;
  virtual int GetFloatList(GArray<float>& list, const char* separators) const = 0;

  // Replace the element's text.
  virtual int SetInt(int32_t value) = 0;
  virtual int SetFloat(float value) = 0;
  virtual int SetString(const GWideString& value) = 0;
  virtual int SetIntList(const GArray<int32_t>& list, const char* separator) = 0;
  virtual int SetFloatList(const GArray<float>& list, const char* separator) = 0;

  // The element's attributes in order, as handles.
  virtual GDataset* FirstAttribute() = 0;
  virtual GDataset* NextAttribute(GDataset* current) = 0;
  // The element's or the attribute's name.
  virtual GWideString GetName() const = 0;

  // Attributes of the element by name.
  virtual int32_t GetAttributeInt(const char* name, int32_t fallback) const = 0;
  virtual float GetAttributeFloat(const char* name, float fallback) const = 0;
  virtual GWideString GetAttributeString(const char* name, const char* fallback) const = 0;
  virtual int GetAttributeIntList(const char* name, GArray<int32_t>& list, const char* separators) const = 0;
  virtual int GetAttributeFloatList(const char* name, GArray<float>& list, const char* separators) const = 0;
  // Set the attribute, or add it after the others; an existing attribute
  // keeps its place.
  virtual int SetAttributeInt(const char* name, int32_t value) = 0;
  virtual int SetAttributeFloat(const char* name, float value) = 0;
  virtual int SetAttributeString(const char* name, const GWideString& value) = 0;
  virtual int SetAttributeIntList(const char* name, const GArray<int32_t>& list, const char* separator) = 0;
  virtual int SetAttributeFloatList(const char* name, const GArray<float>& list, const char* separator) = 0;
};
