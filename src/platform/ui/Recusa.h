// The refusal every rule book returns: what to tell the user, where the focus goes, how the action goes on.
#pragma once

#include <QString>

#include "platform/ui/Prompts.h"

namespace varno::ui {

// A rule that refuses returns this; the screen shows it, puts the focus and stops the action.
// Campo is the screen's own list of fields (an enum class whose value-initialised member means
// "no field"), so a rule never names a widget and a misspelt field does not compile.
template <class Campo>
struct Recusa {
  MsgKind tipo = MsgKind::Warning;
  QString mensagem;
  Campo foco{};
  QString titulo;             // empty: the kind's own caption
  bool confirmacao = false;   // asked as Yes/No: Yes lets the action go on
  bool silencioso = false;    // the user was told already: only stop
  bool operator==(const Recusa&) const = default;
};

}  // namespace varno::ui
