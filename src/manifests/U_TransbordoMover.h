#pragma once
// The transshipment order mover of a child manifest. While the parent manifest has no
// authorised invoice it is the assembly screen working on the child (orders mode); once it
// has, it moves authorised invoices with their orders between the parent and the child
// ("Transbordo de Notas Autorizadas").
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "forms/C_Form.h"
#include "manifests/U_MovimentoPedido.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataSource.h"

class QGroupBox;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace varno::ui {
class DataGrid;
}

namespace varno::manifests {

class TF_Romaneio_Detalhe_Transbordo;
class TF_Romaneio_Detalhe_Pedido_Romaneio;

// Moves an order with its marked invoices (`notas`) from `origem` to `destino` in one
// transaction under both manifests' locks. Refused, nothing moved, unless the order and each
// marked invoice are still on `origem`, the invoices authorised and still rows of `lista`, and
// every invoice `lista` shows for the order is marked (an order goes with all its invoices, or
// the one left behind would sit where no list shows it again).
std::optional<QString> MoveNotasTransbordo(double pedido, const std::vector<double>& notas, double origem,
                                           double destino, db::Query* lista = nullptr,
                                           db::Connection& c = conexaoPadrao());
// The message after a move with refusals: each refusal, then what was moved.
QString ResumoTransbordo(const QStringList& recusas, const QStringList& transferidos);

class TF_Romaneio_Detalhe_Pedido_Transbordo : public forms::TF_Single_Form {
  Q_OBJECT
 public:
  explicit TF_Romaneio_Detalhe_Pedido_Transbordo(TF_Romaneio_Detalhe_Transbordo& cabecalho);
  ~TF_Romaneio_Detalhe_Pedido_Transbordo() override;

  QString filtroDigitacao;
  QString usuarioInclusaoRomaneio;
  db::DateTime dataInclusaoRomaneio;

  db::Query Q_NotasFiscaisAutorizadas;
  db::Query Q_NovoRomaneio;
  db::UpdateSql UpdateVazio;  // marks never reach the database
  db::UpdateSql UpdateVazio2;
  ui::DataSource DS_NotasFiscaisAutorizadas{&Q_NotasFiscaisAutorizadas};
  ui::DataSource DS_NovoRomaneio{&Q_NovoRomaneio};

  QTabWidget* PageControl1 = nullptr;
  QWidget* TabNotas = nullptr;  // "Notas Fiscais Autorizadas"
  QGroupBox* gbNotasFiscaisAutorizadas = nullptr;
  QGroupBox* gbNovoRomaneio = nullptr;
  ui::DataGrid* view_NotasFiscaisAutorizadas = nullptr;
  ui::DataGrid* view_NovoRomaneio = nullptr;
  QToolButton* b_SelecionarTodosNotasFiscaisAutorizadas = nullptr;
  QToolButton* b_DesmarcarTodosNotasFiscaisAutorizadas = nullptr;
  QToolButton* b_InverterSelecaoNotasFiscaisAutorizadas = nullptr;
  QToolButton* b_SelecionarTodosNovoRomaneio = nullptr;
  QToolButton* b_DesmarcarTodosNovoRomaneio = nullptr;
  QToolButton* b_InverterSelecaoNovoRomaneio = nullptr;
  QPushButton* B_AdicionaNovoRomaneio = nullptr;
  QPushButton* B_RemoveNovoRomaneio = nullptr;

  // The assembly screen working on the child (orders mode), created on first use.
  TF_Romaneio_Detalhe_Pedido_Romaneio* montagem = nullptr;

  // Decides the mode and shows the matching screen modally.
  void Mostra();
  // True when the parent manifest's invoices are moved (ALTERA_TRANSBORDO above 0).
  bool ModoNotas() const;
  double RomaneioPai() const;
  double RomaneioFilho() const;
  double Empresa() const;

  void FormShow();  // invoices mode
  void B_AdicionaNovoRomaneioClick();
  void B_RemoveNovoRomaneioClick();
  void marcaNotas(db::Query& q, int valor);
  void inverteNotas(db::Query& q);
  static int contaNotas(const db::Query& q);
  void abreNotas();

 private:
  void move(db::Query& origemLista, double origem, double destino, const QString& semMarca);
  void preparaMontagem();
  TF_Romaneio_Detalhe_Transbordo& cabecalho_;
};
extern TF_Romaneio_Detalhe_Pedido_Transbordo* F_Romaneio_Detalhe_Pedido_Transbordo;

}  // namespace varno::manifests
