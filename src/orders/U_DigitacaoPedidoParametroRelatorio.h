#pragma once
// Print parameters of the order list's chosen orders (work list key 2): a layout
// ("Venda", "Venda (Matricial)" for the dot-matrix printer, "Distribuição") and a
// page format, then preview or print.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <functional>

#include "forms/C_Print_Form5.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/report/TextPrinter.h"

namespace varno::orders {

class TF_DigitacaoPedido;

// A radio group: one item chosen by index.
class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent);
  int itemIndex() const;
  void setItemIndex(int i);
  std::function<void()> onClick;  // after the user (or setItemIndexByUser) chose an item
  // Chooses as a click does (runs onClick).
  void clickItem(int i);

 private:
  QButtonGroup grupo_;
};

// Layout and page-format choices.
enum LayoutPedido { lpVenda = 0, lpVendaMatricial = 1, lpDistribuicao = 2 };
enum FormatoPagina { fpContinuo = 0, fpUmPorPagina = 1, fpDoisPorPagina = 2 };

// The unit price's decimals as the printout counts them: the digits after the decimal
// comma of its shortest text (12,125 -> 3; 12,5 -> 1; 12 -> 0).
int DecimaisPreco(double valor);
// Delphi-style ",0.00#" / ",0.0000#" with the Brazilian separators.
QString FormataQuantidade(double valor);          // ",0.00#"
QString FormataPreco(double valor, int qtdeDecimal);  // ",0.00#" below 3 decimals, else ",0.0000#"

class TF_DigitacaoPedidoParametroRelatorio : public forms::TF_Print_Form5 {
  Q_OBJECT
 public:
  explicit TF_DigitacaoPedidoParametroRelatorio(QWidget* parent = nullptr);
  ~TF_DigitacaoPedidoParametroRelatorio() override;

  // The order list that opened the form (else the global list form).
  TF_DigitacaoPedido* lista = nullptr;
  QString codigo_representante;
  int vQtdePedidos = 0;
  QString SQL_Impressos;
  QString Sql_Relatorio;

  db::Query Q_Pedidos;     // the chosen orders ("/*FILTRO*/" receives the work-list condition)
  db::Query Q_ItemPedido;  // items of one order (parameter sequencial_pedido)
  db::Query Q_Relatorio;   // orders and their items, one row per item, for the report layouts
  QLabel* lbEmpresa = nullptr;
  TRadioGroup* RadioGroup1 = nullptr;  // "Layout"
  TRadioGroup* RadioGroup2 = nullptr;  // "Formato Página"
  QCheckBox* CheckBox2 = nullptr;      // "Somente Pedidos não Impressos"
  bool divergencia = false;            // some printed order has an item without its ICMS group

  // Where the dot-matrix job goes: given true for "&Imprime", false for a preview.
  // Default: the default printer, or a PDF in the private temporary folder opened
  // with the desktop's viewer.
  static std::function<QString(bool imprime)> SaidaTexto;
  // Where a prepared report goes (default: the printer, or the preview form).
  static std::function<void(TF_DigitacaoPedidoParametroRelatorio&, const report::Document&, bool imprime)>
      SaidaRelatorio;

  // The dot-matrix printout of every order of Q_Pedidos on an open job.
  void imprimeTexto(report::TextPrinter& rd);
  // The report of the chosen layout over Q_Relatorio.
  report::Report montaRelatorio(const report::RowSource* linhas, bool modeloB) const;

  void FormShow();
  void B_ImprimeClick(bool imprime);
  void RadioGroup1Click();
  void RadioGroup2Click();

 private:
  void imprimePedidoTexto(report::TextPrinter& rd, int L);
  void abreItens(const db::Value& pedido);
  void marcaImpressos();
  // The freight share, IPI, item totals, price texts and divergence note of every row of Q_Relatorio.
  void calculaLinhas();
};

extern TF_DigitacaoPedidoParametroRelatorio* F_DigitacaoPedidoParametroRelatorio;

}  // namespace varno::orders
