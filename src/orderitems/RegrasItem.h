#pragma once
// The item rules as functions over plain values. No database, no widgets.
// Rounding, price floors and caps, the proposed price, totals, averages, the shipped floor, whether
// the order may be saved, and the item buttons after a scroll.
#include <QString>
#include <optional>

#include "orderitems/EditorItens.h"
#include "platform/ui/Recusa.h"

namespace varno::orderitems {

// Rounds (halves to even) or cuts toward zero to 2 or 4 decimals, deciding on the
// shortest decimal form of the value (TruncaValor(4, 12.3456) is 12.3456).
double ArredondaValor(int casas, double valor);
double TruncaValor(int casas, double valor);
// "At four decimals" and "cut at four decimals" of the item check.
inline double A4(double v) { return ArredondaValor(4, v); }
inline double C4(double v) { return ArredondaValor(4, TruncaValor(4, v)); }

// A refused item: the box to show and the item screen's field the focus goes to.
using RecusaItem = ui::Recusa<CampoItem>;

// "%.4F" with the user's decimal comma: 10,1235.
QString Decimal4(double v);
// The user's money format with four decimals: "R$ 1.234,5000".
QString Moeda4(double v);

// The price row of the server's price function (Q_PPL_TABELA_PRECO).
struct LinhaPreco {
  double VENDA_LIBERADA = 0, PRECO_FIFO = 0, PRECO_TABELA = 0, PRECO_LIBERADO = 0, PRECO_ACORDO = 0,
         PRECO_MAXIMO = 0, PRECO_MINIMO = 0, PRECO_MINIMO_TABELA = 0, PESO_MINIMO_NEGOCIADO = 0,
         TABELA_PRECO_BASE = 0, NUMERO_TABELA_BASE = 0, PRECO_BASE = 0, PRECO_PROMOCAO = 0;
  std::optional<double> SEQUENCIAL_PRODUTO_BASE;
};

// A campaign price below which the item may not be sold (nothing when none applies).
std::optional<RecusaItem> VerificaPrecoFifo(double codigoProduto, double idCampanhaFifo, double valorUnitario,
                                            double precoFifo);

// What the price floors decide and write into the item.
struct PisoPreco {
  std::optional<RecusaItem> recusa;
  std::optional<double> pesoMinimoNegociado, valorUnitarioTabela, valorUnitarioMinimo;
  bool validaMaximo = false;  // validaValorMaximoItem follows
};
struct EntradaPiso {
  double itemPedidoAbaixoTabela = 0;   // company parameter
  double condicaoDescontoAcrescer = 0;  // of the order
  bool usaTabelaPreco = false;          // ValidaTabelaPreco
  double idCampanhaFifo = 0;
  double valorUnitario = 0;
  QString codigoProduto;
};
PisoPreco VerificaPisoPreco(const EntradaPiso& e, const LinhaPreco& p);

// The maximum unit price: a refusal, or an advisory text after which the post goes on.
struct TetoPreco {
  std::optional<RecusaItem> recusa;
  QString aviso;
};
TetoPreco validaValorMaximoItem(double valorUnitario, double precoLiberado, double precoMaximo,
                                double idCampanhaFifo, bool necessitaAprovacao, const QString& calculoFaturamento);

// The proposed unit price and the text that says where it came from.
struct PrecoProposto {
  double preco = 0;
  double v_preco_tabela = 0;
  QString descricao;  // lb_descricao_preco
};
PrecoProposto PropoePreco(const LinhaPreco& p);

// The value of an item, the rule every screen shows and the server's calcular_valor_total
// applies: shipped, units of a product weighed in kilograms count their weighed kilos (else
// units times the average weight), other units their shipped units (else the ordered ones),
// kilogram items their weighed kilos (else the ordered ones); not shipped, units of a kilogram
// product count units times the average weight, every other item its quantity; times the unit
// price less the discount percentage, rounded to cents with halves to even unless priced in the
// foreign currency. Computed exactly on the 15-digit decimal forms the server reads, so the
// screen and the server agree on every half cent (0.5 kg at 20.25 is 10.12 on both).
struct EntradaValorItem {
  double expedido = 0;  // the item's EXPEDIDO (1: counts as shipped)
  QString tipoUnidade;  // "U"/"UN" units, otherwise kilograms
  double quantidadePeso = 0, valorUnitario = 0, quantidadeExpedido = 0, quantidade = 0;
  double pesoMedio = 0;  // the item's average weight, else the product's net weight
  bool kg = false;       // the product is weighed in kilograms
  double desconto = 0;   // percentage
  bool moedaEstrangeira = false;
};
double ValorItem(const EntradaValorItem& e);

// The average weight or units of an item.
struct EntradaMedia {
  QString tipoUnidade;  // "U" or "P"
  QString codigoUnidadeMedida;
  double expedidoItem = 0;
  double pesoExpedido = 0, unidadesExpedidas = 0;  // of the stored item
  double pesoMedio = 0;                             // server average or the product's net weight
  bool reservado = false;                           // UTILIZA_ESTOQUE_RESERVADO with a fallback weight
  double pesoLiquido = 0;                           // the fallback
  double quantidade = 0;
};
struct Media {
  double xPeso = 0, MediaPeso = 0;
  int MediaQuantidade = 0;
  QString lbDescMedia, lbMedia;
};
Media CalculaMedia(const EntradaMedia& e);
// The number shown in lbMedia, read with the decimal comma; nothing when not a number.
std::optional<double> NumeroMedia(const QString& texto);

// The shipped floor: the error text when the quantity is below what was shipped.
std::optional<QString> VerificaExpedicao(double expedido, const QString& origem, double quantidade);

// Whether the order header may be saved when an item command starts.
struct EstadoPedido {
  bool derivado = false;  // SEQUENCIAL_PEDIDO_ORIGEM filled
  double fechado = 0;
  QString situacaoPed, condicaoPedido, origem;
  double pedidoRefaturado = 0;
  bool possuiPedidosDistribuidos = false;
  bool lacreVazio = true;  // NUMERO_LACRE null
  double modoEmbarque = 0;  // the order's number of manually shipped items
};
bool alterarPedido(const EstadoPedido& p);

// The item buttons after a scroll of the item dataset.
struct EntradaBotoes {
  EstadoPedido pedido;
  QString calculoFaturamento, formaFaturamento;
  double expedidoItem = 0;  // EXPEDIDO of the current item (boxes read); 0 when empty
  bool mix = false;
  bool itensVazio = true;
};
EstadoBotoesItens BotoesAposRolagem(const EntradaBotoes& e);

// What is still missing of the forecast quantity of a mix order.
double RestanteMix(double quantidadePrevista, double totalQuantidadeItem);
// The pricing quantity of a mix order: the larger of both (the forecast when equal).
double QuantidadeMix(double quantidade, double quantidadePrevista);

// The header lock of the add command.
TravaCabecalho TravaCabecalhoItens(bool temItens, const QString& filtroDigitacao, bool representanteDigitando,
                                   const QString& tipoRepresentante);

// The font of an items-grid cell: red for a cancelled item, green for a fully cut one, white in
// the selected row; red again (and the grid's message shown) when the unit price is below the
// minimum price the user may release. The texts are the row's "Unitário" and "Preço Mínimo".
struct CorCelula {
  enum class Fonte { Preta, Vermelha, Verde, Branca };
  Fonte fonte = Fonte::Preta;
  bool fundoSelecionado = false;  // brush of red 10, green 36, blue 106
  bool mostraMensagem = false;    // pnlMensagemGrid
  bool operator==(const CorCelula&) const = default;
};
CorCelula CorCelulaItem(const QString& rotulo, double quantidade, double quantidadeCorte, bool selecionada,
                        bool permiteLiberarPreco, bool itensEmEdicao, const QString& unitario,
                        const QString& precoMinimo);

// May the user save the commission: an information box when not.
std::optional<RecusaItem> PermissaoComissao(double permiteVisualizar, double modoAlteracao, double valor,
                                            double oldComissao);

// A quantity in thousandths: item quantities are compared at their three decimals, never as
// floating values (600 + 399.9995 kg is 1000 kg).
long long Milesimos(double v);

}  // namespace varno::orderitems
