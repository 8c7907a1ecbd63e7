#pragma once
// Modal results and the buttons that give them. The numbers are those the
// original's callers compare with (mrYes is 6), so they are kept.

namespace varno::ui {

enum ModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
  mrClose = 11,
};

}  // namespace varno::ui
