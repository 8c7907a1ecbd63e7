#pragma once
// The hourglass for long operations, restored on every way out (also on error),
// and the "keep the window alive" step of long loops.
namespace varno::ui {

class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Lets the window repaint and take input between the steps of a long operation
// (the original's Application.ProcessMessages).
void processMessages();

}  // namespace varno::ui
