#pragma once
// The silent abort and the guard every signal handler runs in.
//
// A handler that has already told the user what is wrong throws ui::Abort: the
// action stops and nothing more is shown. Any other exception that leaves a
// handler goes to the application-wide error handler (the error dialog installs
// itself there; until then the message is shown through ui::prompts()).
//
// guard() always handles what escapes: code that must see a nested handler's
// error (the original's Button.Click called from another handler) calls the
// handler function directly, not button->click().
#include <QObject>
#include <exception>
#include <functional>
#include <utility>

namespace varno::ui {

class Abort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

// Throws Abort.
[[noreturn]] void silentAbort();

using ErrorHandler = std::function<void(std::exception_ptr)>;

// Installs the application-wide handler; an empty handler restores the default
// (an error box with the exception's text). Returns the previous one.
ErrorHandler setErrorHandler(ErrorHandler handler);

// Hands an exception to the application-wide handler (never throws).
void handleError(std::exception_ptr error);

// Runs fn; Abort is swallowed, anything else goes to the handler. True when fn
// ran to its end.
bool guard(const std::function<void()>& fn);

// Wraps a handler for connect(): the slot runs inside guard().
template <class F>
auto guarded(F f) {
  return [f = std::move(f)](auto&&... args) { guard([&] { f(std::forward<decltype(args)>(args)...); }); };
}

// connect() with the slot inside guard().
template <class Sender, class Signal, class F>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, const QObject* context, F f) {
  return QObject::connect(sender, signal, context, guarded(std::move(f)));
}

}  // namespace varno::ui
