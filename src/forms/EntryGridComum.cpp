/*
 * Holds independent helpers for browse forms: reading the user's denials, rebinding clicks,
 * showing tool-bar buttons, converting lists to and from comma text, and building the pop-up menu.
 * They keep no state between calls.
 */
#include "forms/EntryGridComum.h"

#include <QMenu>

#include "forms/FormParts.h"

#include <QAbstractButton>
#include <QAction>
#include <QToolBar>

#include "platform/db/Query.h"
#include "platform/ui/Abort.h"

namespace varno::forms {

void LePermissoesUsuario(bool& noInsert, bool& noUpdate, bool& noDelete) {
  db::withQuery([&](db::Query& q) {
    // NVL turns an unset value into 0, and only 1 denies, so a user without settings is denied
    // nothing here.
    q.sql().setText(
        "SELECT NVL(varno.pkg_varno.get_NO_INSERT,0) NO_INSERT, NVL(varno.pkg_varno.get_NO_UPDATE,0) NO_UPDATE, "
        "NVL(varno.pkg_varno.get_NO_DELETE,0) NO_DELETE from DUAL");
    q.open();
    noInsert = q.fieldByName("NO_INSERT").asInteger() == 1;
    noUpdate = q.fieldByName("NO_UPDATE").asInteger() == 1;
    noDelete = q.fieldByName("NO_DELETE").asInteger() == 1;
  });
}

void BindClick(QObject* context, QAbstractButton* button, std::function<void()> handler) {
  // Drops every click connection between this button and context, so binding twice still runs one
  // handler. An empty handler therefore just unbinds.
  QObject::disconnect(button, &QAbstractButton::clicked, context, nullptr);
  if (!handler) return;
  ui::connectGuarded(button, &QAbstractButton::clicked, context, [h = std::move(handler)](bool) { h(); });
}

// A null button counts as hidden. Outside a tool bar the answer is true whatever the button's own
// state.
bool BotaoVisivel(const QWidget* botao) {
  if (!botao) return false;
  if (auto* bar = qobject_cast<const QToolBar*>(botao->parentWidget()))
    for (QAction* a : bar->actions())
      if (bar->widgetForAction(a) == botao) return a->isVisible();
  return true;
}

void MostraBotao(QWidget* botao, bool visivel) {
  if (!botao) return;
  if (auto* bar = qobject_cast<QToolBar*>(botao->parentWidget()))
    for (QAction* a : bar->actions())
      if (bar->widgetForAction(a) == botao) {
        a->setVisible(visivel);
        return;
      }
  // Reached when the button is not on a tool bar, where its own visibility does count.
  botao->setVisible(visivel);
}

QString EscreveCommaText(const QStringList& itens) {
  QStringList out;
  for (const QString& i : itens) {
    // An empty item is written as a pair of quotes, because LeCommaText skips bare separators and
    // would lose it.
    if (i.isEmpty() || i.contains(' ') || i.contains(',') || i.contains('"')) {
      QString q = i;
      // The item a "b" is written as "a ""b""", which reads back unchanged.
      q.replace('"', "\"\"");
      out << '"' + q + '"';
    } else {
      out << i;
    }
  }
  return out.join(',');
}

QStringList LeCommaText(const QString& texto) {
  QStringList out;
  int i = 0;
  const int n = texto.size();
  // Runs of commas and blanks count as one separator, so a,,b gives two items. An empty item comes
  // only from a pair of quotes.
  while (i < n) {
    while (i < n && (texto[i] == ' ' || texto[i] == ',')) ++i;
    if (i >= n) break;
    QString item;
    if (texto[i] == '"') {
      ++i;
      while (i < n) {
        if (texto[i] == '"') {
          // A doubled quote adds one quote and stays inside the item; a single one closes it.
          // Without a closing quote the item takes the rest of the text.
          if (i + 1 < n && texto[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += texto[i++];
      }
    } else {
      while (i < n && texto[i] != ',' && texto[i] != ' ') item += texto[i++];
    }
    out << item;
  }
  return out;
}

MenuBrowse CriaMenuBrowse(QWidget* form) {
  MenuBrowse m{};
  // The form owns the menu and the menu owns its actions, so the returned pointers are valid only
  // while the form lives.
  m.menu = new QMenu(form);
  m.menu->setObjectName(QStringLiteral("PopupMenu1"));
  m.Novo1 = parts::addMenuItem(m.menu, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QStringLiteral("Ins"));
  m.Altera1 = parts::addMenuItem(m.menu, QStringLiteral("Altera1"), QStringLiteral("&Altera"),
                                 QStringLiteral("Alt+Return"));
  m.Exclui1 = parts::addMenuItem(m.menu, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                                 QStringLiteral("Ctrl+Del"));
  m.N1 = m.menu->addSeparator();
  m.N1->setObjectName(QStringLiteral("N1"));
  m.Filtro1 = parts::addMenuItem(m.menu, QStringLiteral("Filtro1"), QStringLiteral("&Filtro"),
                                 QStringLiteral("Ctrl+F"));
  m.Imprime1 = parts::addMenuItem(m.menu, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                                  QStringLiteral("Ctrl+P"));
  m.N2 = m.menu->addSeparator();
  m.N2->setObjectName(QStringLiteral("N2"));
  m.Sair1 = parts::addMenuItem(m.menu, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QStringLiteral("Alt+F4"));
  return m;
}

}  // namespace varno::forms
