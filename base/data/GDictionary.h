#pragma once
// GDictionary: translates user-interface texts through the current skin's
// "Dict.xml", a run of "Row" elements with a "Key" and its "Value" under
// "Dictionary". A text without a row is shown as it is.

#include "base/data/GDataset.h"
#include "base/text/GWideString.h"

class GDictionary {
 public:
  GDictionary() = default;
  // The dataset is its loader's and is not deleted.
  virtual ~GDictionary() = default;
  GDictionary(const GDictionary&) = delete;
  GDictionary& operator=(const GDictionary&) = delete;

  // Uses the "Dictionary" element's handle, which stays its loader's; null
  // turns translation off. Returns 1.
  int SetDataset(GDataset* dataset);

  // The "Value" of the first row whose "Key" equals the key exactly (the
  // empty text when that row has no value), with every carriage return and
  // line feed turned into the two characters backslash and 'n' at which text
  // controls break lines; the key itself when no row matches. Rows are read
  // up to the first element of another name.
  GWideString Lookup(const GWideString& key);

 private:
  GDataset* dataset_ = nullptr;
};
