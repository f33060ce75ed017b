#pragma once
// The list box: a group whose text columns (its main columns) show one
// table, kept on the same selected row and the same top row, with
// optional "btnUp" and "btnDown" buttons that move the selection (scroll
// type 0) or scroll the rows (any other scroll type).

#include "gui/core/GBaseGroupControl.h"

class GBaseTextColumn;

class GListBox : public GBaseGroupControl {
 public:
  GWideString GetClassName() const override { return "GListBox"; }
  int OnKeyDown(int key) override;
  int OnLButtonDown(int px, int py) override;
  int Save(GDataset* node) override;
  void CreateChildren(GDataset* node) override;
  void CreateCfgChildren(GCfgTree* node) override;
  int OnControlEvent(GBaseControl* child) override;

  // Null when i is not below the number of main columns.
  virtual GBaseControl* GetMainColumn(int i);
  int GetMainColumnCount() const { return columns.Count(); }
  void SetScrollType(int type) { scrollType = static_cast<int16_t>(type); }
  int GetScrollType() const { return scrollType; }

  // Reads the group and "TypeScroll".
  void LoadListBox(GDataset* node, GBaseApp* core);

 private:
  void CollectColumns();
  // Every main column takes the selected and top rows of `from`.
  void Align(GBaseTextColumn* from);

  GArray<GBaseTextColumn*> columns;
  int16_t scrollType = 0;
  GBaseApp* listCore = nullptr;
};
