#pragma once
// The item save's rule book as a table.
// Named loaders read what a rule needs at its turn, the rule decides over the facts alone, and
// steps between the rules write what the save derives; the item dataset's before-post runs the
// table and shows the first refusal.
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orderitems/EditorItens.h"
#include "orderitems/RegrasItem.h"
#include "platform/db/Value.h"

namespace varno::db {
class Dataset;
}

namespace varno::orderitems {

class ItensPedido;

// A row as the rules see it: its values, the values as read, and the columns the rules wrote
// since the dataset last took them (it takes them after every rule, so both agree at each turn).
struct LinhaItem {
  std::map<std::string, db::Value> atual, antigo;
  std::vector<std::string> escritas;

  static LinhaItem de(const db::Dataset& d);
  // Writes the columns written since the last call into the dataset, in the order written.
  void entregaA(db::Dataset& d);

  db::Value v(const std::string& coluna) const;
  double f(const std::string& coluna) const;       // null -> 0
  std::string s(const std::string& coluna) const;  // null -> ""
  bool nulo(const std::string& coluna) const { return v(coluna).isNull(); }
  // The value differs from the one read (a number written as read is no change).
  bool mudou(const std::string& coluna) const;
  void set(const std::string& coluna, const db::Value& valor);
};

// What the open item screen tells the save.
struct TelaFatos {
  bool visivel = true;
  double xPeso = 0, MediaPeso = 0;
  int MediaQuantidade = 0;
  double Quantidade = 0;  // the quantity when the item was opened
  QString vUnidadeMedida = QStringLiteral("UN");
  int vVisualizaCriterioFat = 0;
  QString textoMedia;  // lbMedia's caption
};

// What the rules know when they decide. The item row carries the columns earlier rules wrote;
// the rest is read by each rule's loader just before that rule runs, so a read sees what the
// rules before it wrote and nothing is read past a refusal. The defaults are the facts of an
// item every rule lets through.
struct FatosItem {
  LinhaItem item;
  LinhaItem pedido;           // the order row as the save began (its total is the save's own business)
  bool inserindo = false;     // else the item is being edited
  QString origem;             // the order list's origin ("BO": re-invoicing a return)
  bool simplificado = false;  // the company ships manually in the simplified way
  bool mix = false;           // one quantity negotiated for the whole order
  CamposEditor campos;
  ParametrosEmpresa parametros;
  std::optional<TelaFatos> tela;  // none: no item screen is open

  double tabela = 0;  // the price table of the item: its own, else the order's
  double itensGravados = 0;
  bool temLeitura = false;  // boxes already read for the item
  bool linhaDoAgente = true;
  db::Value sequencialProduto;  // of the product code; null: no such product
  double pesoLiquido = 1;
  QString tipoMaterial;
  double quantidadePreco = 0;  // the quantity the price function prices
  LinhaPreco preco = [] {
    LinhaPreco p;
    p.VENDA_LIBERADA = 1;
    return p;
  }();
  bool usaTabelaPreco = false;  // ValidaTabelaPreco
  bool necessitaAprovacao = false;
  QString calculoFaturamento;     // configuration CALCULO_FATURAMENTO
  QString composicaoComissao;     // COMPOSICAO of the agent's commission type
  QString valorTabelaPreco;       // configuration VALOR_UNITARIO_TABELA_PRECO
  db::Value valorTabelaServidor;  // the server's table price of the item ('T' above)
  double totalGravado = 0;        // the order's stored total, read under its lock
  QString tipoLimite;             // the customer's TIPO_LIMITE_PEDIDO
  bool ultrapassouCredito = false, ultrapassouDia = false, ultrapassouPedido = false;
  bool naTabela = true;  // the product has a row in the item's price table
  // The stored item's shipped figures; none when it has no batch readings.
  struct Expedido {
    db::Value expedido, quantidadeExpedido, quantidadePeso;
  };
  std::optional<Expedido> expedidoGravado;
  db::Value sequencialProdutoFaturamento;
  bool unidadeFaturamentoConvertida = true;
  bool comissaoPermitida = true;    // the screen's answer (it told the user why not)
  QString utilizaPedidoPlataforma;  // configuration UTILIZA_PEDIDO_PLATAFORMA
  bool agrupado = false;            // the grouping program has the order
  QString situacaoGravada;          // SITUACAO of the stored order
  QString unidadeProduto;           // the product's CODIGO_UNIDADE_MEDIDA
  double pesoBrutoRefaturado = 0;
  double itensDaNota = 0;  // the items the invoice would carry with this one

  // What loaders and steps outside the row reach: the item dataset's routines, its editor and
  // the open screen. Null where the rules are tried on plain facts.
  ItensPedido* itens = nullptr;
};

// What a refusal of a rule does besides its box.
enum class AoRecusar {
  Mostra,                  // the box, the focus, the save stops
  EsvaziaQuantidadeValor,  // also empties QUANTIDADE and VALOR_UNITARIO
  Erro,                    // raised as an error for the application's error dialog, after the focus
};

// One entry of the table: when it applies, what it reads, how it decides over the facts (no
// database, no widgets), what it writes into the row once it let the save through, and what it
// changes outside the row (the editor's flags, the screen, the order's lock). An entry without
// a verdict is a step; a notice is shown at its turn and the save goes on.
struct RegraGravacaoItem {
  const char* nome;
  bool (*quando)(const FatosItem&);                         // null: always
  void (*carrega)(FatosItem&);                              // null: reads nothing
  std::optional<RecusaItem> (*verifica)(const FatosItem&);  // null: refuses nothing
  void (*aplica)(FatosItem&);                               // null: writes nothing
  void (*efeito)(FatosItem&);                               // null: changes nothing outside
  AoRecusar aoRecusar = AoRecusar::Mostra;
  std::optional<RecusaItem> (*aviso)(const FatosItem&) = nullptr;
};

// The entries in the order they run.
std::span<const RegraGravacaoItem> RegrasGravacaoItem();
// An entry by its name; throws on a name no entry has.
const RegraGravacaoItem& RegraGravacaoItemPorNome(std::string_view nome);

struct VereditoItem {
  std::optional<RecusaItem> recusa;
  const char* regra = nullptr;  // the rule that refused
  bool erro = false;            // raise it instead of showing it
};

// Runs the entries in order and returns the first refusal with its rule's name; a notice goes
// to avisa at its turn. After every entry the row's new columns go to the item dataset (when
// the facts reach one), so what the rules wrote stays also when a later one refuses.
VereditoItem ValidaGravacaoItem(FatosItem& fatos, const std::function<void(const RecusaItem&)>& avisa);

// What the item adds to the order: its value, or for an edited item the difference to the
// value as read, to the cent.
double AcrescimoPedido(const FatosItem& f);

}  // namespace varno::orderitems
