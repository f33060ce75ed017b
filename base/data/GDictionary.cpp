/*
 * Lookup scans the borrowed dataset's rows afresh on each call, so edited rows take effect at
 * once.
 */
#include "base/data/GDictionary.h"

int GDictionary::SetDataset(GDataset* dataset) {
  dataset_ = dataset;
  return 1;
}

GWideString GDictionary::Lookup(const GWideString& key) {
  if (dataset_ == nullptr) return key;
  for (GDataset* row = dataset_->Child("Row"); row != nullptr; row = dataset_->NextChild(row, "Row")) {
    // A row without a key reads as empty and so matches an empty key.
    if (row->GetAttributeString("Key", "") == key) {
      GWideString value = row->GetAttributeString("Value", "");
      value.ReplaceAll(GWideString("\r\n"), GWideString("\\n"));
      return value;
    }
  }
  return key;
}
