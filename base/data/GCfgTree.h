#pragma once
// GCfgTree: a tree of named parameters (lists of texts) and named sub-objects
// (lists of trees), queried by dotted paths: every name but the last
// descends into the first sub-object of that name. Queries never fail hard:
// a missing name gives the caller's default and a process-wide last error
// that callers read after the query. The error is sticky: queries set it on
// failure and leave it on success; only GetI clears it first.
//
// The program fills no tree, so its queries all end in their defaults; the
// maps are open for whoever builds one.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/containers/GArray.h"
#include "base/math/GRandom.h"
#include "base/text/GString.h"

class GCfgTree;
using GCfgObjectList = std::vector<std::unique_ptr<GCfgTree>>;

// A position in the sub-objects of one name; index -1 is the end.
class GCfgObjectCursor {
 public:
  GCfgObjectCursor(const GCfgObjectList* list, int index) : list_(list), index_(index) {}
  GCfgObjectCursor& Next();
  // The sub-object here, or null at the end.
  GCfgTree* Current() const;
  bool operator==(const GCfgObjectCursor& other) const { return index_ == other.index_; }
  bool operator!=(const GCfgObjectCursor& other) const { return index_ != other.index_; }

 private:
  const GCfgObjectList* list_;
  int index_;
};

// The sub-objects of one name, or the end (a name that was not found); all
// ends are equal.
class GCfgObjectRef {
 public:
  GCfgObjectRef() = default;
  explicit GCfgObjectRef(const GCfgObjectList* list) : list_(list) {}
  // The i-th sub-object, or null past the list.
  GCfgTree* At(int i) const;
  // The first sub-object; the end when there is none.
  GCfgObjectCursor Begin() const { return {list_, list_ != nullptr && !list_->empty() ? 0 : -1}; }
  GCfgObjectCursor End() const { return {list_, -1}; }
  bool operator==(const GCfgObjectRef& other) const { return list_ == other.list_; }
  bool operator!=(const GCfgObjectRef& other) const { return list_ != other.list_; }

 private:
  const GCfgObjectList* list_ = nullptr;
};

class GCfgTree {
 public:
  // Last-error values.
  static constexpr int32_t kNoError = 0;
  static constexpr int32_t kNoSuchName = 9;
  static constexpr int32_t kNotANumber = 10;

  GCfgTree() = default;
  GCfgTree(const GCfgTree&) = delete;
  GCfgTree& operator=(const GCfgTree&) = delete;
  virtual ~GCfgTree() = default;

  bool HasObject(const char* path) const;
  bool HasValue(const char* path) const;
  // The first text of the parameter, or the default (last error 9).
  const char* Get(const char* path, const char* defaultText) const;
  // Every text of the parameter; 0, or 9 when it is missing.
  int32_t GetArray(const char* path, GArray<GString>& texts) const;
  // The first text as an integer ("0x" for hexadecimal), or the default with
  // last error 10 when it is missing or does not start like a number.
  int32_t GetI(const char* path, int32_t defaultValue) const;
  // Every text converted, the ones that fail the check too; returns the last error.
  int32_t GetIArray(const char* path, GArray<int32_t>& numbers) const;
  GCfgObjectRef FindObjects(const char* path) const;
  GCfgObjectRef ObjectsEnd() const { return GCfgObjectRef(); }

  static int32_t LastError();

  std::map<std::string, std::vector<std::string>> values;
  std::map<std::string, GCfgObjectList> objects;
  GRandom random;

 private:
  // The tree that holds the path's last component, which is left in `name`;
  // null when a step is missing.
  const GCfgTree* Descend(const char* path, std::string& name) const;
  const std::vector<std::string>* FindValues(const char* path) const;
};
