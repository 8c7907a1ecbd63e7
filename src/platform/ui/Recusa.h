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

  // A box of that kind and text putting the focus on that field; the rest as defaulted.
  static Recusa de(MsgKind tipo, const QString& mensagem, Campo foco = Campo{}) {
    Recusa r;
    r.tipo = tipo;
    r.mensagem = mensagem;
    r.foco = foco;
    return r;
  }
};

// Shows a refusal's box: its kind, text and caption, asked Yes/No when it is a confirmation;
// nothing when it is silent. True when the action goes on (a confirmation answered Yes).
template <class Campo>
bool mostraRecusa(const Recusa<Campo>& r) {
  if (r.silencioso) return false;
  const int resposta =
      prompts().message(r.tipo, r.mensagem, r.confirmacao ? MsgButtons::YesNo : MsgButtons::Ok, r.titulo);
  return r.confirmacao && resposta == mrYes;
}

}  // namespace varno::ui
