#pragma once
// Transshipment children of a manifest: the manifest editor's tab "&Transbordo Carga" (the
// children list with its add, change and delete buttons), the checks a child row passes
// before it is posted and the child's header editor.
#include <QString>
#include <optional>
#include <string>

#include "forms/C_DetailGrid2.h"
#include "manifests/U_RomaneioValidacao.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataSource.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace varno::ui {
class DataGrid;
class DbEdit;
class DbMemo;
}  // namespace varno::ui

namespace varno::manifests {

class TF_Romaneio_Detalhe;
class TF_Romaneio_Detalhe_Pedido_Transbordo;

// The carrier has a transshipment freight method for the company.
bool PossuiMetodoFreteTransbordo(double transportadora, double empresa);
extern const QString kSemMetodoFreteTransbordo;

// The checks a child row passes before it is posted, in order; the first refusal.
std::optional<RecusaRomaneio> ValidaRomaneioTransbordo(const db::Dataset& filho);

// The child's header editor: a near-twin of the manifest editor on the editor's
// Q_RomaneioTransbordo row.
class TF_Romaneio_Detalhe_Transbordo : public forms::TF_DetailGrid2 {
  Q_OBJECT
 public:
  explicit TF_Romaneio_Detalhe_Transbordo(TF_Romaneio_Detalhe& editor);
  ~TF_Romaneio_Detalhe_Transbordo() override;

  double old_transportadora = 0;
  bool novo = false;

  db::Query Q_Pedido;
  db::Query Q_Peso;
  ui::DataSource DS_Pedido{&Q_Pedido};
  ui::DataSource DS_Peso{&Q_Peso};

  QTabWidget* PageControl1 = nullptr;
  QWidget* TabGeral = nullptr;
  QWidget* TabCarga = nullptr;
  ui::DbEdit* edtNumero = nullptr;
  ui::DbEdit* DBEdit2 = nullptr;  // SEQUENCIAL_TRANSPORTADORA
  ui::DbEdit* edtRazaoSocial = nullptr;
  ui::DbEdit* edtVeiculo = nullptr;
  ui::DbEdit* edtVeiculoDescricao = nullptr;
  ui::DbEdit* edtMotorista = nullptr;
  ui::DbEdit* edtMotoristaNome = nullptr;
  ui::DbEdit* edtEntregador = nullptr;
  ui::DbEdit* edtEntregadorNome = nullptr;
  ui::DbEdit* edtEntregador2 = nullptr;
  ui::DbEdit* edtEntregadorNome2 = nullptr;
  ui::DbEdit* edtPlaca = nullptr;
  ui::DbEdit* edtUF = nullptr;
  ui::DbMemo* DBMemo1 = nullptr;
  ui::DbMemo* DBMemo2 = nullptr;
  QToolButton* b_transportadora = nullptr;
  QToolButton* b_veiculo = nullptr;
  QToolButton* b_motorista = nullptr;
  QToolButton* b_entregador = nullptr;
  QToolButton* b_entregador2 = nullptr;
  ui::DataGrid* grdCarga = nullptr;
  QLabel* lblTotais = nullptr;
  QPushButton* B_Montagem = nullptr;
  TF_Romaneio_Detalhe_Pedido_Transbordo* mover = nullptr;

  void FormShow();
  void DBEdit2Exit();
  void edtVeiculoExit();
  void funcionarioExit(const char* codigo, const char* nome, const QString& mensagem);
  void B_MontagemClick();
  void AbrePedidoPeso();
  // Editable, or read-only but for leaving and browsing the load.
  void Habilita(bool editavel);
  TF_Romaneio_Detalhe& Editor() const { return editor_; }
  // The control that shows a field of the child (none for the fields it lacks).
  QWidget* controle(CampoRomaneio campo) const;
  db::Dataset& Filho() const;

 private:
  // Building, in the order the constructor runs them.
  void montaNumero();
  void montaAbaGeral();
  void montaAbaCarga();
  void ligaSaidas();
  void ligaPesquisas();

  TF_Romaneio_Detalhe& editor_;
};
extern TF_Romaneio_Detalhe_Transbordo* F_Romaneio_Detalhe_Transbordo;

// The manifest editor's transshipment tab: the children list, its update statements and
// checks, and its three buttons. Called once by the editor when it is built.
void ConfiguraTransbordo(TF_Romaneio_Detalhe& ed);
// The buttons of the tab.
void IncluiRomaneioTransbordo(TF_Romaneio_Detalhe& ed);
void AlteraRomaneioTransbordo(TF_Romaneio_Detalhe& ed);
void ExcluiRomaneioTransbordo(TF_Romaneio_Detalhe& ed);
// "Transbordo de Carga": ticked shows the tab and frees the manifest from a master.
void TransbordoCargaClick(TF_Romaneio_Detalhe& ed);
// The child editor of a manifest editor (created on first use, owned by the editor).
TF_Romaneio_Detalhe_Transbordo& EditorTransbordo(TF_Romaneio_Detalhe& ed);
// Reopens the editor's load and totals (after a child editor closed or a child was deleted).
void ReabreCargaTransbordo(TF_Romaneio_Detalhe& ed);

}  // namespace varno::manifests
