/*
 * Checks how errors are stopped at the edge of the event loop and how the wait cursor survives
 * them. guard runs a callable, swallows an Abort and passes other exceptions to the
 * application-wide handler, or to an error box if none is set. connectGuarded wraps a slot in the
 * same way.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <stdexcept>

#include "platform/ui/Abort.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno::ui;

namespace {
// Collects what reaches the application-wide handler while it lives.
struct HandlerProbe {
  std::vector<std::string> seen;
  ErrorHandler previous;
  // Saves the handler that was in place, and the destructor puts it back, so one test's probe does
  // not leak into the next.
  HandlerProbe() {
    previous = setErrorHandler([this](std::exception_ptr e) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& x) {
        seen.push_back(x.what());
      }
    });
  }
  ~HandlerProbe() { setErrorHandler(previous); }
};
}  // namespace

TEST(Guard, AbortIsSwallowedSilently) {
  HandlerProbe probe;
  bool after = false;
  EXPECT_FALSE(guard([&] {
    silentAbort();
    after = true;
  }));
  EXPECT_FALSE(after);
  EXPECT_TRUE(probe.seen.empty());
}

TEST(Guard, OtherErrorsReachTheApplicationHandler) {
  HandlerProbe probe;
  EXPECT_FALSE(guard([] { throw std::runtime_error("ORA-20001: Pedido sem itens"); }));
  EXPECT_TRUE(guard([] {}));
  ASSERT_EQ(probe.seen.size(), 1u);
  EXPECT_EQ(probe.seen[0], "ORA-20001: Pedido sem itens");
}

TEST(Guard, WithoutAHandlerTheErrorIsShownAsAnErrorBox) {
  varno::uitest::ScriptedPrompts p;
  p.expect("falhou", mrOk, MsgKind::Error);
  guard([] { throw std::runtime_error("falhou"); });
}

TEST(Guard, ConnectedHandlersRunInsideTheGuard) {
  HandlerProbe probe;
  QPushButton b;
  int runs = 0;
  connectGuarded(&b, &QPushButton::clicked, &b, [&](bool) {
    ++runs;
    // The first click aborts and leaves no trace, the second reaches the handler, so one message
    // is seen for two runs.
    if (runs == 1) silentAbort();
    throw std::logic_error("second click");
  });
  b.click();  // an exception escaping into Qt would end the process
  b.click();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(probe.seen, std::vector<std::string>{"second click"});
}

TEST(WaitCursor, IsRestoredAlsoWhenTheOperationFails) {
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  try {
    WaitCursor outer;
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      // Ends at the inner brace and undoes its own cursor only. The outer one must still be in
      // force.
      WaitCursor inner;
    }
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    throw std::runtime_error("falha no meio");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
