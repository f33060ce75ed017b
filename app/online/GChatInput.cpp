#include "app/online/GChatInput.h"

#include "base/containers/GArray.h"
#include "gui/core/GControlEventSink.h"
#include "gui/controls/GListBox.h"
#include "gui/text/GTextColumn.h"
#include "gui/text/GTextEdit.h"

namespace {

const GWideString kBreak("\\n");

// The width lines are wrapped to: the look's fixed box, else its bounds.
int WrapWidth(GStTtfTextLabelAnimator& look) {
  return look.HasBox() != 0 ? look.GetBox().Width() : look.GetBounds().Width();
}

int WidthOf(GStTtfTextLabelAnimator& look, const GWideString& text) {
  int w = 0;
  int h = 0;
  look.MeasureLine(text, &w, &h);
  return w;
}

}  // namespace

int GChatInput::Bind(GListBox* list, GTextEdit* edit) {
  chatList = list;
  chatEdit = edit;
  waiting = 0;
  return 1;
}

GBaseTextColumn* GChatInput::Column() const {
  return chatList != nullptr ? dynamic_cast<GBaseTextColumn*>(chatList->GetMainColumn(0)) : nullptr;
}

GWideString GChatInput::GetText() const { return chatEdit != nullptr ? chatEdit->GetText() : GWideString(); }

int GChatInput::Clear() {
  if (chatEdit == nullptr) return 0;
  chatEdit->SetText(GWideString());
  return 1;
}

int GChatInput::Type(int code) {
  if (chatEdit == nullptr) return 0;
  chatEdit->SetActive(1);
  if (code < 32) {
    chatEdit->OnKeyDown(code);
  } else {
    chatEdit->OnChar(code);
  }
  return 1;
}

int GChatInput::AddLine(const GWideString& text) {
  GBaseTextColumn* column = Column();
  if (column == nullptr) return 0;
  auto* look = dynamic_cast<GStTtfTextLabelAnimator*>(column->GetAnimator());
  if (look != nullptr) {
    const int width = WrapWidth(*look);
    const int space = WidthOf(*look, GWideString(" "));
    GArray<GWideString> lines;
    int x = 0;
    const GArray<GWideString> words = text.Split(GWideString(" "));
    for (int i = 0; i < words.Count(); ++i) {
      const GWideString& word = *words.At(i);
      const int w = WidthOf(*look, word);
      x += w;
      if (x >= width) {
        lines.Add(kBreak);
        x = w;
      }
      if (w > width) {
        // A word wider than the column keeps a line of its own, unbroken.
        if (lines.Count() > 0) lines.Add(kBreak);
        GWideString alone = word;
        alone.Append(kBreak);
        lines.Add(alone);
        x = 0;
      } else {
        if (lines.Count() == 0) lines.Add(GWideString());
        lines.At(lines.Count() - 1)->Append(word);
        lines.At(lines.Count() - 1)->Append(' ');
        x += space;
      }
    }
    for (int i = 0; i < lines.Count(); ++i) {
      const GArray<GWideString> pieces = lines.At(i)->Split(kBreak);
      for (int k = 0; k < pieces.Count(); ++k) column->AddItem(*pieces.At(k));
    }
  }
  Trim(column);
  waiting = 1;
  // Until the list has drawn what it showed, the newest lines wait for the
  // next frame's Flush.
  GTextColumnLook* columnLook = dynamic_cast<GTextColumnLook*>(column->GetAnimator());
  if (columnLook == nullptr || columnLook->IsTextDrawn()) ShowNewest(column);
  return 1;
}

void GChatInput::Trim(GBaseTextColumn* column) {
  const int count = column->GetCount();
  if (count <= kMaxLines + kTrimBatch) return;
  const int drop = count - kMaxLines;
  GArray<GWideString> kept;
  for (int i = drop; i < count; ++i) kept.Add(column->GetItem(i));
  const int top = column->GetTop();
  const int selected = column->GetItemIndex();
  column->Clear();
  for (int i = 0; i < kept.Count(); ++i) column->AddItem(*kept.At(i));
  column->SetTop(top - drop);
  column->SetItemIndex(selected - drop < 0 ? 0 : selected - drop);
}

void GChatInput::ShowNewest(GBaseTextColumn* column) {
  waiting = 0;
  if (column->GetEventSink() != nullptr) column->GetEventSink()->Notify(chatList);
  const int newest = column->GetCount() - 1;
  column->MoveSelection(newest);
  // The move is refused while the column has not drawn its last text, and
  // means nothing for the very first line: the newest line comes into view
  // all the same.
  if (newest >= 0 && column->GetItemIndex() != newest) {
    column->SetItemIndex(newest);
    column->EnsureSelectionVisible();
  }
  column->Refresh();
}

void GChatInput::Flush() {
  GBaseTextColumn* column = Column();
  if (waiting != 0 && column != nullptr) ShowNewest(column);
}
