/*
 * Takes orders off a manifest and keeps a history row with the reason for each.
 * RemovePedidosRomaneio leads the user through permission, confirmation, password and reason, then
 * removes either the ticked orders or, for a routed manifest, the whole load. Each removal is a
 * movement with a check and a write: the check compares what the screen showed with what is
 * stored, and a returned text is a refusal for the user. Further handlers move an order within the
 * loading sequence and show the cancellation reason. The small query functions at the top supply
 * the rules these steps share.
 */
#include "manifests/U_RemocaoPedidoRomaneio.h"

#include "manifests/DialogoMotivo.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "common/RotinasBanco.h"
#include "common/U_Login_Confirmacao.h"
#include "manifests/U_MovimentoPedido.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::manifests {

// These three pointers are set by the handlers at the end while their dialog exists, and go back
// to null through Global.
TF_InformarMotivoRemocaoPedido* F_InformarMotivoRemocaoPedido = nullptr;
TF_Login_Romaneio* F_Login_Romaneio = nullptr;
TF_VisualizaMotivoCancelamentoPedido* F_VisualizaMotivoCancelamentoPedido = nullptr;

// One text for both ways of removing, so a single order and a whole load are refused with the same
// words.
const QString kMsgItensExpedidos =
    QStringLiteral("Não é possível concluir a operação, pois existem Pedidos com Itens Expedidos para esse Romaneio!");

namespace {

using db::Value;

// A global that points at the dialog while it lives.
template <class T>
struct Global {
  // A reference to the pointer itself, not a copy, so the destructor resets the real global also
  // when an abort unwinds the handler.
  T*& g;
  ~Global() { g = nullptr; }
};

}  // namespace

// ------------------------------------------------------------------ rules

bool RomaneioRoteirizado(double romaneio) {
  // One order with a router return row is enough to make the whole manifest count as routed. No
  // row found gives a null scalar, hence the negated test.
  return !db::scalar(
              "SELECT 1 FROM VARNO_VEN.PEDIDO P WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO AND EXISTS "
              "(SELECT 1 FROM VARNO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO R WHERE R.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)",
              {{"SEQUENCIAL_ROMANEIO", Value(romaneio)}})
              .isNull();
}

// The permission is the mere presence of a row for the company and the database user of the
// session (USER), so it follows the connected login and not the name shown in a dialog.
bool PermiteRemoverPedidoRomaneio(double empresa) {
  return !db::scalar("SELECT 1 FROM VARNO_VEN.PERMISSAO_REMOVER_PEDIDO_ROM WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA "
                     "AND USUARIO = USER",
                     {{"CODIGO_EMPRESA", Value(empresa)}})
              .isNull();
}

// Convenience form on the default connection; inside a movement use the overload that takes the
// connection, so the count sees the same transaction.
double ItensExpedidosPedido(double pedido, double romaneio) {
  return ItensExpedidosPedido(conexaoPadrao(), pedido, romaneio);
}

// Counts batch rows, not quantities: an order with two items of three batches each gives 6.
// Callers only compare it with 0. The order must still be on the given manifest, and a re-delivery
// counts as 0.
double ItensExpedidosPedido(db::Connection& c, double pedido, double romaneio) {
  return db::scalar(
             c,
             "SELECT COUNT(*) FROM VARNO_VEN.ITEM_PEDIDO_LOTE L, VARNO_VEN.ITEM_PEDIDO I, VARNO_VEN.PEDIDO P "
             "WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO "
             "AND P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO "
             "AND NVL(P.REENTREGA, 0) = 0",
             {{"SEQUENCIAL_PEDIDO", Value(pedido)}, {"SEQUENCIAL_ROMANEIO", Value(romaneio)}})
      .asFloat();
}

double ItensExpedidosRomaneio(double romaneio) { return ItensExpedidosRomaneio(conexaoPadrao(), romaneio); }

// Unlike the count for one order, this one has no re-delivery condition, so batches of any order
// on the manifest block the removal of the whole load.
double ItensExpedidosRomaneio(db::Connection& c, double romaneio) {
  return db::scalar(
             c,
             "SELECT COUNT(*) FROM VARNO_VEN.ITEM_PEDIDO_LOTE L, VARNO_VEN.ITEM_PEDIDO I, VARNO_VEN.PEDIDO P "
             "WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO "
             "AND P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
             {{"SEQUENCIAL_ROMANEIO", Value(romaneio)}})
      .asFloat();
}

// Every order counts, whether or not it has a customer, agent or region: item rows of a
// manifest that still carries orders must stay.
bool RomaneioSemPedidos(double romaneio) {
  return db::scalar("SELECT COUNT(*) FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
                    {{"SEQUENCIAL_ROMANEIO", Value(romaneio)}})
             .asFloat() == 0;
}

namespace {

// Keys are held as doubles, and QString::number would print 1234567 as 1.23457e+06; going through
// an integer gives the plain digits for messages.
QString chave(double v) { return QString::number(static_cast<long long>(v)); }

// Called once per removed order, on the movement's connection, so the history row stands or falls
// with the removal. User and time come from the server, not from the workstation.
void gravaHistorico(db::Connection& c, double pedido, double romaneio, double motivo) {
  db::exec(
      c,
      "INSERT INTO VARNO_VEN.HISTORICO_REMOCAO_PEDIDOS (ID_HISTORICO_REMOCAO_PEDIDOS, SEQUENCIAL_PEDIDO, ROMANEIO, "
      "ID_MOTIVO_REMOCAO_ROM, USUARIO, DATA) VALUES (VARNO_VEN.SQ_HISTORICO_REMOCAO_PED.NEXTVAL, :SEQUENCIAL_PEDIDO, "
      ":ROMANEIO, :ID_MOTIVO, USER, SYSDATE)",
      {{"SEQUENCIAL_PEDIDO", Value(pedido)}, {"ROMANEIO", Value(romaneio)}, {"ID_MOTIVO", Value(motivo)}});
}

// Must run after the orders were taken off, on the same connection, or the count would still
// include them and the item rows would stay. While a single order remains, nothing is deleted.
void limpaItensRomaneioVazio(db::Connection& c, double romaneio) {
  if (db::scalar(c, "SELECT COUNT(*) FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
                 {{"SEQUENCIAL_ROMANEIO", Value(romaneio)}})
          .asFloat() == 0)
    db::exec(c, "DELETE FROM VARNO_VEN.ITEM_ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
             {{"SEQUENCIAL_ROMANEIO", Value(romaneio)}});
}

// A re-delivery row is still on the load while its delivery-control row sends the order on
// that manifest under that bulletin.
bool reentregaNoRomaneio(db::Connection& c, const PedidoRemocao& p) {
  return !db::scalar(c,
                     "SELECT 1 FROM VARNO_VEN.CONTROLE_PEDIDO_ENTREGAS CE, VARNO_VEN.PEDIDO P "
                     "WHERE CE.SEQUENCIAL_PEDIDO = :P AND CE.SEQUENCIAL_ROMANEIO_REENTREGA = :R "
                     "AND NVL(CE.ID_BOLETIM_OCORRENCIA_DEV, 0) = :B AND P.SEQUENCIAL_PEDIDO = CE.SEQUENCIAL_PEDIDO "
                     "AND P.SEQUENCIAL_ROMANEIO = :R",
                     {{"P", Value(p.pedido)}, {"R", Value(p.romaneio)}, {"B", Value(p.boletim)}})
              .isNull();
}

}  // namespace

// Turns the editor's current row into the state the check later compares with the database. A
// closed or empty dataset gives the default value, and the callers see romaneio 0 as no manifest
// on screen.
RomaneioVisto RomaneioMostrado(const db::Dataset& r) {
  RomaneioVisto v;
  if (!r.active() || r.isEmpty()) return v;
  // As read (or as this editor last saved it): the user's own unsaved ticks are not news.
  auto lido = [&](const char* campo) { return r.fieldByName(campo).oldValue(); };
  v.romaneio = lido("SEQUENCIAL_ROMANEIO").asFloat();
  EstadoRomaneio& e = v.estado;
  e.existe = v.romaneio != 0;
  e.situacao = QString::fromStdString(lido("SITUACAO").asString());
  // An empty status is read as "A", the same default the manifest's state query applies with NVL,
  // so a null status does not look like a change.
  if (e.situacao.isEmpty()) e.situacao = QStringLiteral("A");
  e.liberado = lido("LIBERADO").asFloat() == 1;
  e.expedido = lido("EXPEDIDO").asFloat() == 1;
  e.lacrado = !lido("NUMERO_LACRE").isNull();
  // Used as a 0/1 flag despite its name.
  e.faturado = lido("SEQUENCIAL_NOTA_SAIDA").asFloat() == 1;
  // Fully invoiced needs both: the invoiced flag at 1 and no order left without an invoice. With
  // the flag at 1 and POSSUI_PEDIDO_SEM_FATURAR at 1, only faturado is true.
  e.faturadoTodo = e.faturado && lido("POSSUI_PEDIDO_SEM_FATURAR").asFloat() == 0;
  return v;
}

namespace {

// The two-desk rule every move of an order follows, for a removal: the editor's manifest not
// closed meanwhile, the order still there with the status the load showed.
std::optional<QString> confereRemocao(db::Connection& c, const PedidoRemocao& p, const RomaneioVisto& tela) {
  Visto visto;
  if (tela.romaneio != 0) {
    visto.romaneioTela = tela.romaneio;
    // Only a pointer to the caller's state is stored, which is fine here because visto does not
    // outlive this call. With no manifest on screen it is not set, and just the order is compared.
    visto.estadoTela = &tela.estado;
  }
  visto.adicionando = false;
  // Without a number from the screen, the key stands in so that a message can still name the
  // order.
  visto.pedido.numero = p.numero.isEmpty() ? chave(p.pedido) : p.numero;
  visto.pedido.romaneio = p.romaneio;
  visto.pedido.situacao = p.situacao;
  return ConfereVisto(c, p.pedido, visto);
}

}  // namespace

// Removes one order, or one re-delivery, from its manifest. The check runs inside the movement, so
// what it confirms is what the write then relies on. Returns the refusal text, or nullopt when the
// order was removed.
std::optional<QString> RemovePedidoRomaneio(const PedidoRemocao& p, double motivo, const RomaneioVisto& tela,
                                            db::Connection& c) {
  Movimento m;
  m.pedido = p.pedido;
  // Both manifests are named because they can differ: the order's own, and the one open in the
  // editor, whose state is compared too.
  m.romaneios = {p.romaneio, tela.romaneio};
  // Still on the manifest the load showed it on (else another user moved it: taking it off
  // would take it off their manifest), as the load showed it, and no batch picked meanwhile.
  m.confere = [&](db::Connection& cx) -> std::optional<QString> {
    // Tested first so that a re-delivery someone already took off gets its own message. The stored
    // order is read just for its number, with the key as fallback when the order is gone.
    if (p.reentrega != 0 && !reentregaNoRomaneio(cx, p)) {
      const EstadoPedido atual = LeEstadoPedido(cx, p.pedido);
      return QStringLiteral("A reentrega do Pedido ") + (atual.existe ? atual.numero : chave(p.pedido)) +
             QStringLiteral(" foi retirada do Romaneio ") + chave(p.romaneio) +
             QStringLiteral(" por outro usuário. Atualize a lista e verifique!");
    }
    if (auto recusa = confereRemocao(cx, p, tela)) return recusa;
    // Re-deliveries are exempt, in line with the count, which leaves them out as well.
    if (p.reentrega == 0 && ItensExpedidosPedido(cx, p.pedido, p.romaneio) > 0) return kMsgItensExpedidos;
    return std::nullopt;
  };
  // A re-delivery is undone by the server procedure, and a bulletin of 0 is passed as null. An
  // ordinary order just loses its manifest, and the manifest in the WHERE clause keeps the update
  // from touching an order that sits on another one.
  m.grava = [&](db::Connection& cx) {
    if (p.reentrega != 0)
      db::exec(cx,
               "BEGIN\n"
               "  VARNO_VEN.PKG_PEDIDO.DESFAZ_ROMANEIO_REENTREGA(:P_SEQUENCIAL_PEDIDO, :P_SEQUENCIAL_ROMANEIO,\n"
               "    :P_ID_BOLETIM_OCORRENCIA_DEV);\n"
               "END;",
               {{"P_SEQUENCIAL_PEDIDO", Value(p.pedido)},
                {"P_SEQUENCIAL_ROMANEIO", Value(p.romaneio)},
                {"P_ID_BOLETIM_OCORRENCIA_DEV", p.boletim != 0 ? Value(p.boletim) : Value()}});
    else
      db::exec(cx,
               "UPDATE VARNO_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO "
               "AND SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO",
               {{"SEQUENCIAL_PEDIDO", Value(p.pedido)}, {"SEQUENCIAL_ROMANEIO", Value(p.romaneio)}});
    gravaHistorico(cx, p.pedido, p.romaneio, motivo);
    // The item rows are cleaned up only after an ordinary removal, and only once the update above
    // has run.
    if (p.reentrega == 0) limpaItensRomaneioVazio(cx, p.romaneio);
  };
  return ExecutaMovimento(m, c);
}

// Empties a manifest in one movement, all orders or none. vistos must hold exactly the orders the
// load showed; a difference in either direction is a refusal.
std::optional<QString> RemoveTodosPedidosRomaneio(double romaneio, double motivo,
                                                  const std::vector<PedidoRemocao>& vistos, const RomaneioVisto& tela,
                                                  db::Connection& c) {
  Movimento m;
  m.romaneios = {romaneio, tela.romaneio};
  // Filled by the check and read by the write, so the write handles exactly the orders that were
  // compared. The check must therefore run first.
  std::vector<double> pedidos;
  m.confere = [&](db::Connection& cx) -> std::optional<QString> {
    pedidos.clear();
    QStringList numeros;
    db::withQuery(cx, [&](db::Query& q) {
      // FOR UPDATE locks the order rows until the transaction ends, so none of them can change
      // between this comparison and the write. The fixed sort takes the locks in the same order
      // each time.
      q.sql() = "SELECT SEQUENCIAL_PEDIDO, NUMERO_PEDIDO FROM VARNO_VEN.PEDIDO "
                "WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO ORDER BY SEQUENCIAL_PEDIDO FOR UPDATE";
      q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
      q.open();
      for (int r = 0; r < q.recordCount(); ++r) {
        pedidos.push_back(q.fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(r));
        numeros << QString::fromStdString(q.fieldByName("NUMERO_PEDIDO").asStringAt(r));
      }
    });
    // Every order of the manifest goes: exactly those the load showed, none that another
    // user put on it or took off meanwhile.
    auto visto = [&](double k) {
      return std::find_if(vistos.begin(), vistos.end(), [&](const PedidoRemocao& v) { return v.pedido == k; });
    };
    // Compares both ways. If the load showed orders 10 and 11 and the manifest now holds 11 and
    // 12, then 12 is reported as added and 10 as taken off.
    QStringList entraram, sairam;
    // pedidos and numeros are filled in the same loop, so index i names the same order in both.
    for (size_t i = 0; i < pedidos.size(); ++i)
      if (visto(pedidos[i]) == vistos.end()) entraram << numeros[static_cast<int>(i)];
    for (const PedidoRemocao& v : vistos)
      if (std::find(pedidos.begin(), pedidos.end(), v.pedido) == pedidos.end()) {
        const EstadoPedido e = LeEstadoPedido(cx, v.pedido);
        sairam << (e.existe ? e.numero : chave(v.pedido));
      }
    if (!entraram.isEmpty() || !sairam.isEmpty()) {
      QStringList mudou;
      if (!entraram.isEmpty()) mudou << QStringLiteral("incluídos os Pedidos ") + entraram.join(QStringLiteral(", "));
      if (!sairam.isEmpty()) mudou << QStringLiteral("retirados os Pedidos ") + sairam.join(QStringLiteral(", "));
      return QStringLiteral("A carga do Romaneio ") + chave(romaneio) +
             QStringLiteral(" foi alterada por outro usuário (") + mudou.join(QStringLiteral("; ")) +
             QStringLiteral("). Atualize a lista e verifique!");
    }
    // With the set of orders equal, each one is still compared by itself, since its status may
    // have changed while it stayed on the manifest.
    for (const PedidoRemocao& v : vistos)
      if (auto recusa = confereRemocao(cx, v, tela)) return recusa;
    if (ItensExpedidosRomaneio(cx, romaneio) > 0) return kMsgItensExpedidos;
    return std::nullopt;
  };
  m.grava = [&](db::Connection& cx) {
    // The keys go through a table instead of a long IN list. Rows left under this key are deleted
    // first, otherwise they would widen the list the update selects from.
    db::exec(cx, "DELETE VARNO.CLAUSULA_IN WHERE CHAVE = 55");
    for (double p : pedidos)
      db::exec(cx, "INSERT INTO VARNO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (55, :N)", {{"N", Value(p)}});
    db::exec(cx,
             "UPDATE VARNO_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL WHERE SEQUENCIAL_PEDIDO IN "
             "(SELECT NUMERO FROM VARNO.CLAUSULA_IN WHERE CHAVE = 55) AND SEQUENCIAL_ROMANEIO = :R",
             {{"R", Value(romaneio)}});
    // The history is written from the same list, one row per order, and the item rows go last,
    // once the manifest has no orders.
    for (double p : pedidos) gravaHistorico(cx, p, romaneio, motivo);
    limpaItensRomaneioVazio(cx, romaneio);
  };
  return ExecutaMovimento(m, c);
}

// ------------------------------------------------------------------ reason dialog

TF_InformarMotivoRemocaoPedido::TF_InformarMotivoRemocaoPedido(QWidget* parent) : forms::TF_Single_Form5(parent) {
  setObjectName(QStringLiteral("F_InformarMotivoRemocaoPedido"));
  setWindowTitle(QStringLiteral("Informe o Motivo da Remoção de Pedidos Romaneio"));
  Q_MotivoRemocaoPedido.setName("Q_MotivoRemocaoPedido");
  Q_MotivoRemocaoPedido.sql() =
      "SELECT ID_MOTIVO_REMOCAO_ROM_PEDIDO, DESCRICAO FROM VARNO_VEN.MOTIVO_REMOCAO_ROM_PEDIDO ORDER BY DESCRICAO";
  // A tool-bar button hides through its action.
  for (QAction* a : ToolBar1->actions())
    if (ToolBar1->widgetForAction(a) == B_Sair) a->setVisible(false);
  B_Sair->setEnabled(false);
  Sair1->setEnabled(false);
  CorpoMotivo c = montaCorpoMotivo(this);
  DBLKMotivo = c.motivo;
  B_OK = c.ok;
  B_Cancela = c.cancela;
  formLayout()->addWidget(c.corpo);
  ui::connectGuarded(B_OK, &QPushButton::clicked, this, [this](bool) { B_OKClick(); });
  ui::connectGuarded(B_Cancela, &QPushButton::clicked, this, [this](bool) { setModalResult(ui::mrCancel); });
  onShow = [this] { FormShow(); };
}

// Reloads the reasons at each show and clears the whole-load answer, so a choice made in an
// earlier show cannot carry over.
void TF_InformarMotivoRemocaoPedido::FormShow() {
  FRoteirizado = false;
  Q_MotivoRemocaoPedido.close();
  Q_MotivoRemocaoPedido.open();
  carregaMotivos(DBLKMotivo, Q_MotivoRemocaoPedido, "ID_MOTIVO_REMOCAO_ROM_PEDIDO");
}

// With nothing selected the combo's data is invalid and 0 is returned, so 0 means no reason for
// the callers.
double TF_InformarMotivoRemocaoPedido::MotivoEscolhido() const {
  const QVariant v = DBLKMotivo->currentData();
  return v.isValid() ? v.toDouble() : 0;
}

// Closes the dialog with OK only with a reason chosen. On a routed manifest single orders may not
// leave, so the user must accept removing the whole load: Yes sets FRoteirizado and closes with
// OK, No closes as cancelled. romaneioAtual must be set before the dialog is shown.
void TF_InformarMotivoRemocaoPedido::B_OKClick() {
  if (MotivoEscolhido() == 0 || DBLKMotivo->currentText().trimmed().isEmpty()) {
    ui::prompts().error(QStringLiteral("Por favor, informe o Motivo do Cancelamento!"));
    // Leaves the handler with the dialog still open; the lines below count on a reason being
    // chosen.
    ui::silentAbort();
  }
  if (RomaneioRoteirizado(romaneioAtual)) {
    const bool todos = ui::prompts().message(
                           ui::MsgKind::Confirmation,
                           QStringLiteral("Não é permitido remover individualmente os pedidos desse Romaneio porque ele "
                                          "foi roteirizado automaticamente. Será necessário remover TODOS os pedidos de "
                                          "uma só vez. Confirma a operação?"),
                           ui::MsgButtons::YesNo) == ui::mrYes;
    FRoteirizado = todos;
    setModalResult(todos ? ui::mrOk : ui::mrCancel);
    return;
  }
  FRoteirizado = false;
  setModalResult(ui::mrOk);
}

// Returns 0 for a cancelled dialog. The caller also reads modalResult and FRoteirizado afterwards,
// so the dialog must still exist then.
double TF_InformarMotivoRemocaoPedido::MotivoRemocao() {
  return showModal() == ui::mrOk ? MotivoEscolhido() : 0;
}

// ------------------------------------------------------------------ password dialog

TF_Login_Romaneio::TF_Login_Romaneio(QWidget* parent) : ui::Form(parent) {
  setObjectName(QStringLiteral("F_Login_Romaneio"));
  setWindowTitle(QStringLiteral("Login"));
  const common::loginparts::Frame frame = common::loginparts::addFrame(this);
  B_OK = frame.ok;
  B_Cancela = frame.cancel;
  const common::loginparts::Body b = common::loginparts::addBody(this, {"Label1", "Label2", "Label3"},
                                                                 QStringLiteral("Usuário"), QStringLiteral("Senha"));
  b.heading->setText(QStringLiteral("Digite o nome e a Senha do Usuário"));
  EDT_Usuario = b.user;
  EDT_Usuario->setObjectName(QStringLiteral("EDT_Usuario"));
  EDT_Usuario->setEnabled(false);
  EDT_Senha = b.password;
  EDT_Senha->setObjectName(QStringLiteral("EDT_Senha"));
  ui::connectGuarded(B_OK, &QToolButton::clicked, this, [this](bool) { B_OKClick(); });
  ui::connectGuarded(B_Cancela, &QToolButton::clicked, this, [this](bool) { setModalResult(ui::mrCancel); });
  // Enter and Esc act for the dialog whichever control has the focus.
  onKeyDown = [this](QWidget*, QKeyEvent* e, bool& handled) {
    // Marking the key as handled keeps the focused control from acting on Enter as well; with the
    // focus on Cancel, Enter would otherwise have two meanings. The call is wrapped by hand
    // because connectGuarded covers only the button clicks.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      handled = true;
      ui::guard([this] { B_OKClick(); });
    }
  };
  onEscape = [this] { setModalResult(ui::mrCancel); };
  onActivate = [this] { FormActivate(); };
}

// Puts the session's user name back at each activation. The focus moves only when the field can
// take it.
void TF_Login_Romaneio::FormActivate() {
  EDT_Usuario->setText(QString::fromStdString(common::RetornaUsuario()));
  if (EDT_Senha->isVisible() && EDT_Senha->isEnabled()) EDT_Senha->setFocus();
}

// Tries the typed password against the server. On success the dialog closes with OK; on failure it
// stays open with the focus back on the password for another try, and Connected holds the result
// of the last attempt.
void TF_Login_Romaneio::B_OKClick() {
  if (EDT_Usuario->text().isEmpty()) EDT_Usuario->setText(QString::fromStdString(common::RetornaUsuario()));
  const QString senha = EDT_Senha->text();
  Connected = common::ConfereLoginServidor(EDT_Usuario->text(), senha, "Database_Login");
  if (Connected) {
    setModalResult(ui::mrOk);
    return;
  }
  ui::prompts().error(QStringLiteral("Usuário e senha não combinam!"));
  EDT_Senha->setFocus();
}

// ------------------------------------------------------------------ cancellation reason viewer

TF_VisualizaMotivoCancelamentoPedido::TF_VisualizaMotivoCancelamentoPedido(QWidget* parent)
    : forms::TF_Single_Form5(parent) {
  setObjectName(QStringLiteral("F_VisualizaMotivoCancelamentoPedido"));
  setWindowTitle(QStringLiteral("Motivo de Cancelamento do Pedido"));
  MM_Motivo = new QPlainTextEdit(this);
  MM_Motivo->setObjectName(QStringLiteral("MM_Motivo"));
  MM_Motivo->setReadOnly(true);
  // Disabled on top of read-only, so the text cannot take the focus either.
  MM_Motivo->setEnabled(false);
  formLayout()->addWidget(MM_Motivo);
  B_Sair->setText(QStringLiteral("&OK"));
}

void TF_VisualizaMotivoCancelamentoPedido::ShowMotivo(const QString& AMotivo) {
  MM_Motivo->setPlainText(AMotivo);
  showModal();
}

// ------------------------------------------------------------------ the editor's handlers

namespace {

const QString kCanceladoRemocao = QStringLiteral("Não é possível fazer alterações de em Romaneios cancelados!");
const QString kCanceladoCarga = QStringLiteral("Não é possível fazer alterações de carga em Romaneios cancelados!");

// Shared by the removal and the sequence move, so both end with the load read from the database
// and not with the rows held in memory.
void recarregaCarga(TF_Romaneio_Detalhe& ed) {
  ed.MontaConjuntoRomaneios();
  ed.Q_Pedido.close();
  ed.Q_Pedido.open();
  ed.AbrePeso();
}

}  // namespace

// Runs the whole removal dialogue. Each refusal ends in silentAbort, which must not return: the
// code after each test takes for granted that it passed. Saying no to the question or failing the
// password just returns, since nothing has been touched yet.
void RemovePedidosRomaneio(TF_Romaneio_Detalhe& ed) {
  db::Dataset& r = ed.Romaneio();
  if (!ed.Q_Pedido.active() || ed.Q_Pedido.isEmpty()) {
    ui::prompts().information(QStringLiteral("Não existem pedidos para serem removidos!"));
    ui::silentAbort();
  }
  if (r.fieldByName("SITUACAO").asString() == "C") {
    ui::prompts().error(kCanceladoRemocao);
    ui::silentAbort();
  }
  if (!PermiteRemoverPedidoRomaneio(ed.Empresa())) {
    ui::prompts().error(
        QStringLiteral("Usuário sem permissão para Remover Pedidos do Romaneios! Por favor, verifique as Permissões "
                       "nos Parâmetros Comerciais!"));
    ui::silentAbort();
  }
  if (!ui::prompts().confirm(QStringLiteral("Deseja remover o(s) Pedido do Romaneio selecionado?"))) return;

  auto login = std::make_unique<TF_Login_Romaneio>(&ed);
  F_Login_Romaneio = login.get();
  Global<TF_Login_Romaneio> gl{F_Login_Romaneio};
  login->showModal();
  if (!login->Connected) return;

  auto motivoDlg = std::make_unique<TF_InformarMotivoRemocaoPedido>(&ed);
  F_InformarMotivoRemocaoPedido = motivoDlg.get();
  Global<TF_InformarMotivoRemocaoPedido> gm{F_InformarMotivoRemocaoPedido};
  // Once the reason was asked, the load is read again however the removal ends.
  struct Recarrega {
    TF_Romaneio_Detalhe& ed;
    std::unique_ptr<TF_InformarMotivoRemocaoPedido>& dlg;
    ~Recarrega() {
      dlg.reset();
      try {
        recarregaCarga(ed);
      } catch (...) {
      }
    }
  } recarrega{ed, motivoDlg};
  // Taken from the current row of the load and not from the editor's manifest, as the two can
  // differ; the dialog tests this manifest for routing.
  motivoDlg->romaneioAtual = ed.Q_Pedido.fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
  const double motivo = motivoDlg->MotivoRemocao();
  if (motivoDlg->modalResult() != ui::mrOk) ui::silentAbort();

  // Captured once, before the first removal, so that all orders are checked against the same
  // picture of the manifest the user had on screen.
  const RomaneioVisto tela = RomaneioMostrado(r);
  db::Query& q = ed.Q_Pedido;
  // Copies one row by index without moving the cursor, as the load showed it; these values are
  // what the check compares with the stored order.
  auto linha = [&](int row) {
    PedidoRemocao p;
    p.pedido = q.fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(row);
    p.romaneio = q.fieldByName("SEQUENCIAL_ROMANEIO").asFloatAt(row);
    p.reentrega = q.fieldByName("REENTREGA").asFloatAt(row);
    p.boletim = q.fieldByName("ID_BOLETIM_OCORRENCIA_DEV").asFloatAt(row);
    p.numero = QString::fromStdString(q.fieldByName("NUMERO_PEDIDO").asStringAt(row));
    p.situacao = QString::fromStdString(q.fieldByName("SITUACAO").asStringAt(row));
    return p;
  };
  // The user accepted removing everything, so the ticks are ignored. The list holds the rows on
  // the chosen manifest that are not re-deliveries, to be compared with what is stored.
  if (motivoDlg->FRoteirizado) {
    std::vector<PedidoRemocao> vistos;
    for (int row = 0; row < q.recordCount(); ++row)
      if (q.fieldByName("REENTREGA_PEDIDO").asFloatAt(row) == 0 &&
          q.fieldByName("SEQUENCIAL_ROMANEIO").asFloatAt(row) == motivoDlg->romaneioAtual)
        vistos.push_back(linha(row));
    if (auto recusa = RemoveTodosPedidosRomaneio(motivoDlg->romaneioAtual, motivo, vistos, tela)) {
      ui::prompts().error(*recusa);
      ui::silentAbort();
    }
    return;
  }
  std::vector<PedidoRemocao> marcados;
  for (int row = 0; row < q.recordCount(); ++row)
    if (q.fieldByName("MARCAR").asFloatAt(row) == 1) marcados.push_back(linha(row));
  if (marcados.empty()) {
    ui::prompts().warning(QStringLiteral("Não existe nenhum Pedido Selecionado, verifique!"));
    ui::silentAbort();
  }
  // Each ticked order is a movement of its own. The first refusal stops the loop, so the orders
  // after it are not tried; the reload then shows what is still on the manifest.
  for (const PedidoRemocao& p : marcados) {
    if (auto recusa = RemovePedidoRomaneio(p, motivo, tela)) {
      ui::prompts().error(*recusa);
      ui::silentAbort();
    }
  }
}

// Moves the current order one way or the other in the loading sequence: adianta picks the
// procedure that advances it, otherwise the one that delays it. Cancelled and routed manifests are
// refused before anything is written.
void MoveOrdemCarregamentoRomaneio(TF_Romaneio_Detalhe& ed, bool adianta) {
  if (!ed.Q_Pedido.active() || ed.Q_Pedido.isEmpty()) {
    ui::prompts().information(QStringLiteral("Não existem pedidos à serem alterados!"));
    ui::silentAbort();
  }
  if (ed.Romaneio().fieldByName("SITUACAO").asString() == "C") {
    ui::prompts().error(kCanceladoCarga);
    ui::silentAbort();
  }
  const double romaneio = ed.Q_Pedido.fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
  const double pedido = ed.Q_Pedido.fieldByName("SEQUENCIAL_PEDIDO").asFloat();
  if (RomaneioRoteirizado(romaneio)) {
    ui::prompts().error(QStringLiteral("Operação não permitida para Romaneios Roteirizados Automaticamente!"));
    ui::silentAbort();
  }
  // The block commits by itself, so the move is final when it returns. The commit also covers
  // anything else pending in that session's transaction, so this must not be called in the middle
  // of other unsaved work.
  db::exec(adianta ? "BEGIN\n  VARNO_VEN.PKG_PEDIDO.ADIANTA_ORDEM_CARREGAMENTO(:SEQUENCIAL_ROMANEIO, :SEQUENCIAL_PEDIDO);\n"
                     "  COMMIT;\nEND;"
                   : "BEGIN\n  VARNO_VEN.PKG_PEDIDO.RETARDA_ORDEM_CARREGAMENTO(:SEQUENCIAL_ROMANEIO, :SEQUENCIAL_PEDIDO);\n"
                     "  COMMIT;\nEND;",
           {{"SEQUENCIAL_ROMANEIO", Value(romaneio)}, {"SEQUENCIAL_PEDIDO", Value(pedido)}});
  // The procedure changed positions on the server, so the load must be read again before the new
  // sequence shows. The cursor ends on the first row, not on the moved order.
  recarregaCarga(ed);
  ed.Q_Pedido.first();
}

// Shows the stored reason in a modal dialog. A manifest without a reason still opens it, with just
// the "Motivo: " prefix.
void MostraMotivoCancelamentoRomaneio(TF_Romaneio_Detalhe& ed) {
  const QString texto =
      QStringLiteral("Motivo: ") + QString::fromStdString(ed.Romaneio().fieldByName("MOTIVO_CANCELAMENTO").asString());
  auto dlg = std::make_unique<TF_VisualizaMotivoCancelamentoPedido>(&ed);
  F_VisualizaMotivoCancelamentoPedido = dlg.get();
  // Declared after the dialog, so the global is already null when the dialog is destroyed.
  Global<TF_VisualizaMotivoCancelamentoPedido> g{F_VisualizaMotivoCancelamentoPedido};
  dlg->ShowMotivo(texto);
}

}  // namespace varno::manifests
