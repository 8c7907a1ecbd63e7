#pragma once
// Box and pallet reservations of an order item.
// The figures, the rules of what a reservation writes, the two selection dialogs and the
// " Reservas " group of the item entry screen.
#include <QString>
#include <optional>
#include <vector>

#include "forms/C_DetailGrid5.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Recusa.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;

namespace varno::ui {
class DataGrid;
}

namespace varno::orderitems {

class TF_DigitacaoPedidoDetalheProduto;

// A reservation another desk's change refuses: an error box naming the box or pallet; the
// dialogs put the focus on no field of theirs.
enum class CampoReserva { Nenhum };
using RecusaReserva = ui::Recusa<CampoReserva>;

// "Total do Ítem:" and "Faltam:" of an item of that quantity with that much reserved.
struct FigurasReserva {
  QString total;
  QString faltam;
};
FigurasReserva figurasReserva(double quantidadeItem, double totalReserva);

// A selected pallet and the units it still has free.
struct PalletSelecionado {
  double idPallet = 0;
  double quantidade = 0;
};
struct ReservaPallet {
  double idPallet = 0;
  double quantidadeReservada = 0;
};
// The pallet rows a reservation writes: pallets taken in order while the item still misses units,
// the last one only for what is missing.
std::vector<ReservaPallet> planoReservaPallets(double quantidadeItem, double totalReserva,
                                               const std::vector<PalletSelecionado>& selecionados);

// A box as a reservation finds it under the locks.
struct EstadoCaixa {
  bool existe = false;
  QString numero;                // NUMERO_CAIXA
  double pallet = 0;             // the pallet it sits on
  bool reservada = false;        // a live reservation of the box (any item)
  bool palletReservado = false;  // a live reservation of its pallet (any item)
  bool oferecida = false;        // still one of the dialog's candidates
};
// Why a box the dialog offered can no longer be reserved (every box or none is); empty: it can.
std::optional<RecusaReserva> RecusaReservaCaixa(double idLote, const EstadoCaixa& atual);

// A pallet as a reservation finds it under the locks.
struct EstadoPallet {
  bool reservado = false;  // a live reservation of the pallet (any item)
  std::optional<double> disponivel;  // its free units as the dialog counts them; empty: no longer offered
};
// Why a pallet the dialog offered with `visto.quantidade` free units can no longer be reserved as
// shown (another desk reserved it or boxes on it); empty: it can.
std::optional<RecusaReserva> RecusaReservaPallet(const PalletSelecionado& visto, const EstadoPallet& atual);

// TOTAL_RESERVA of the stored reservations of the item.
double totalReserva(double sequencialItem);
// One reservation row per box, all or none in one transaction under the order's lock and the
// locks of the boxes' pallets (taken by box and pallet reservations of every order): a box
// reserved meanwhile, or whose pallet was reserved meanwhile, refuses the whole set, naming it.
std::optional<RecusaReserva> reservaCaixas(double sequencialItem, const std::vector<double>& caixas,
                                           db::Connection& c = db::Connection::byName("Data_Base"));
// The pallet walk (planoReservaPallets) over what the item still misses, counted and written in one
// transaction under the order's lock: all rows or none, and two desks reserving pallets for one
// item never together reserve more than it needs. Each pallet the walk takes is locked and its
// free units counted again: a pallet reserved meanwhile, or with fewer free units than the dialog
// showed (boxes on it reserved meanwhile), refuses the walk, naming it, with nothing written.
struct ResultadoReservaPallets {
  std::vector<ReservaPallet> linhas;  // the rows written
  std::optional<RecusaReserva> recusa;
};
ResultadoReservaPallets reservaPallets(double sequencialItem, double quantidadeItem,
                                       const std::vector<PalletSelecionado>& selecionados,
                                       db::Connection& c = db::Connection::byName("Data_Base"));

// The selection dialog of boxes (Pallet = false) or pallets.
class TF_SelecaoReserva : public forms::TF_DetailGrid5 {
  Q_OBJECT
 public:
  TF_SelecaoReserva(bool pallet, TF_DigitacaoPedidoDetalheProduto& tela);

  db::Query Q_Selecao;
  ui::DataSource DS_Selecao;
  QString SQL_Original;

  // Opens the candidates of the product.
  void abre(double sequencialProduto);
  void B_PesquisaClick();
  void b_SelecionarTodosClick() { MarcaTodos(1); }
  void b_DesmarcarTodosClick() { MarcaTodos(0); }
  void B_GravaClick();

 private:
  // The search, the candidates' grid and the marking buttons.
  struct Componentes {
    QLineEdit* Word_Search = nullptr;
    QPushButton *B_Pesquisa = nullptr, *b_SelecionarTodos = nullptr, *b_DesmarcarTodos = nullptr;
    ui::DataGrid* grd_Selecao = nullptr;
  } ui_;
  void MarcaTodos(int valor);
  bool pallet_;
  double sequencialProduto_ = 0;
  TF_DigitacaoPedidoDetalheProduto& tela_;
};

class TF_DigitacaoPedidoDetalheReservaCaixa : public TF_SelecaoReserva {
  Q_OBJECT
 public:
  explicit TF_DigitacaoPedidoDetalheReservaCaixa(TF_DigitacaoPedidoDetalheProduto& tela);
};
class TF_DigitacaoPedidoDetalheReservaPallet : public TF_SelecaoReserva {
  Q_OBJECT
 public:
  explicit TF_DigitacaoPedidoDetalheReservaPallet(TF_DigitacaoPedidoDetalheProduto& tela);
};

// The " Reservas " group of the item screen's shipping tab; owned by the screen.
class ReservasItem : public QObject {
  Q_OBJECT
 public:
  explicit ReservasItem(TF_DigitacaoPedidoDetalheProduto& tela);

  db::Query Q_ReservaPallet, Q_ReservaCaixa, Q_Reserva;
  ui::DataSource DS_ReservaPallet, DS_ReservaCaixa;

  void AtualizaDadosReserva();
  void btnReservaPalletClick();
  void btnReservaCaixaClick();
  void btnExcluiReservaPalletClick();
  void btnExcluiReservaCaixaClick();

 private:
  // The group, its two grids, the item's figures and the buttons.
  struct Componentes {
    QGroupBox* gbReservas = nullptr;
    ui::DataGrid *DBGridResrvaPallet = nullptr, *DBGridReservaCaixas = nullptr;
    QLabel *lblTotalDoITemValor = nullptr, *lblFaltamValor = nullptr;
    QPushButton *btnReservaPallet = nullptr, *btnExcluiReservaPallet = nullptr, *btnReservaCaixa = nullptr,
                *btnExcluiReservaCaixa = nullptr;
  } ui_;
  double sequencialItem() const;
  TF_DigitacaoPedidoDetalheProduto& tela_;
};

}  // namespace varno::orderitems
