#pragma once
// Taking orders off a manifest from the manifest editor's load, moving an order one step in
// the loading order, and the dialogs these use: the removal reason, the password check of
// the session's user and the viewer of a cancelled manifest's reason.
#include <QString>
#include <optional>
#include <vector>

#include "forms/C_Form5.h"
#include "manifests/U_MovimentoPedido.h"
#include "platform/db/Query.h"
#include "platform/ui/Form.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace varno::manifests {

class TF_Romaneio_Detalhe;

// ---- rules (no widgets) ----

// Some order of the manifest came back from automatic routing.
bool RomaneioRoteirizado(double romaneio);
// The session user may take orders off the company's manifests.
bool PermiteRemoverPedidoRomaneio(double empresa);
// Batch rows of the order's items (its shipped items), counted only while the order is
// not a re-delivery and still on the manifest.
double ItensExpedidosPedido(double pedido, double romaneio);
double ItensExpedidosPedido(db::Connection& c, double pedido, double romaneio);
// Batch rows of the items of every order on the manifest.
double ItensExpedidosRomaneio(double romaneio);
double ItensExpedidosRomaneio(db::Connection& c, double romaneio);
// The manifest holds no order at all.
bool RomaneioSemPedidos(double romaneio);

// One load row to take off.
struct PedidoRemocao {
  double pedido = 0;
  double romaneio = 0;
  double reentrega = 0;  // the order's REENTREGA
  double boletim = 0;    // ID_BOLETIM_OCORRENCIA_DEV of the row
  QString numero{};      // NUMERO_PEDIDO as the load shows it
  QString situacao{};    // SITUACAO as the load shows it (empty: not checked)
};

// What the editor showed of its manifest when the user asked for the removal (the list row as
// read): a removal stops when another user released, shipped, cancelled or wholly invoiced the
// manifest meanwhile, as the assembly's removal does.
struct RomaneioVisto {
  double romaneio = 0;  // 0: not checked
  EstadoRomaneio estado;
};
RomaneioVisto RomaneioMostrado(const db::Dataset& romaneio);

// In one transaction under the manifest's lock: releases the order, records it and, for an
// ordinary order that left its manifest empty, drops the manifest's item rows. Refused, with
// nothing written, when the order has shipped items, is no longer on the load row's manifest
// (another user moved it; the re-delivery's control row is gone), was invoiced or cancelled
// meanwhile, or the editor's manifest was closed meanwhile (`tela`).
std::optional<QString> RemovePedidoRomaneio(const PedidoRemocao& p, double motivo, const RomaneioVisto& tela = {},
                                            db::Connection& c = conexaoPadrao());
// Every order of a routed manifest at once, in one transaction: refused when one has shipped
// items, the manifest's orders are no longer those the load showed (`vistos`), one of them was
// invoiced or cancelled meanwhile, or the manifest was closed meanwhile (`tela`).
std::optional<QString> RemoveTodosPedidosRomaneio(double romaneio, double motivo,
                                                  const std::vector<PedidoRemocao>& vistos,
                                                  const RomaneioVisto& tela = {},
                                                  db::Connection& c = conexaoPadrao());

extern const QString kMsgItensExpedidos;

// ---- dialogs ----

class TF_InformarMotivoRemocaoPedido : public forms::TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_InformarMotivoRemocaoPedido(QWidget* parent = nullptr);
  db::Query Q_MotivoRemocaoPedido;
  QComboBox* DBLKMotivo = nullptr;
  QPushButton* B_OK = nullptr;
  QPushButton* B_Cancela = nullptr;
  // The user agreed to take every order off the routed manifest.
  bool FRoteirizado = false;
  // The manifest of the load row the removal starts from (set by the caller).
  double romaneioAtual = 0;
  // Shows the dialog: the chosen reason on OK, else 0.
  double MotivoRemocao();
  double MotivoEscolhido() const;
  void FormShow();
  void B_OKClick();
};
extern TF_InformarMotivoRemocaoPedido* F_InformarMotivoRemocaoPedido;

// The same frame as the supervisor confirmation (Login_Confirmacao), so the users meet one
// password dialog: "&OK" and "&Cancela" on the tool bar, the icon, the heading and the boxes.
class TF_Login_Romaneio : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_Login_Romaneio(QWidget* parent = nullptr);
  QLineEdit* EDT_Usuario = nullptr;
  QLineEdit* EDT_Senha = nullptr;
  QToolButton* B_OK = nullptr;
  QToolButton* B_Cancela = nullptr;
  bool Connected = false;
  void FormActivate();
  void B_OKClick();
};
extern TF_Login_Romaneio* F_Login_Romaneio;

class TF_VisualizaMotivoCancelamentoPedido : public forms::TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_VisualizaMotivoCancelamentoPedido(QWidget* parent = nullptr);
  QPlainTextEdit* MM_Motivo = nullptr;
  void ShowMotivo(const QString& AMotivo);
};
extern TF_VisualizaMotivoCancelamentoPedido* F_VisualizaMotivoCancelamentoPedido;

// ---- the editor's handlers ----
void RemovePedidosRomaneio(TF_Romaneio_Detalhe& ed);
void MoveOrdemCarregamentoRomaneio(TF_Romaneio_Detalhe& ed, bool adianta);
void MostraMotivoCancelamentoRomaneio(TF_Romaneio_Detalhe& ed);

}  // namespace varno::manifests
