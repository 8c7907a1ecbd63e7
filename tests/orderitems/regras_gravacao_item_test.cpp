// The item save's rule book over plain facts: its order, when each entry applies, each refusal
// (message, box, field to focus, what else it does), the columns the steps derive, and the row
// going back to a dataset. No database, no widgets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "orderitems/RegrasItemGravacao.h"
#include "platform/db/MemTable.h"

// Builds the facts of one order item, bends a few of them per case, and checks the rule entry
// fetched by name against a table of expectations. An entry can carry a condition (quando), a
// check that may refuse (verifica), a notice (aviso) and a step that writes (aplica), and the
// tests call these parts directly. A check or step therefore runs here even on facts its own
// condition would turn away. Cases in the tables start from a fresh item(), so they do not depend
// on each other. The last test leaves the entries aside and follows a LinhaItem from a memory
// dataset and back. QString gets its printer here so that a failed comparison shows readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace varno;
using namespace varno::orderitems;
using ui::MsgKind;

namespace {

// Expected texts hold accented letters as UTF-8 bytes, so they are decoded before being compared
// with a QString. The parentheses matter at the call: u8 directly before a quote would be the
// language's literal prefix, not this function.
QString u8(const char* s) { return QString::fromUtf8(s); }

// An item of 5 kg at 10.00 in edit state, nothing changed, on an open order whose screen is
// open: every rule that applies to it lets it through.
FatosItem item() {
  FatosItem f;
  // The numbers agree with each other: 5 at 10.00 makes the total of 50. Columns not listed, such
  // as SEQUENCIAL_TABELA_PRECO, are absent from the map, and several cases rely on that to mean
  // the item has no table of its own.
  f.item.atual = {{"SEQUENCIAL_ITEM_PEDIDO", db::Value(71)},
                  {"SEQUENCIAL_PEDIDO", db::Value(9001)},
                  {"CODIGO_PRODUTO", db::Value("2001")},
                  {"SEQUENCIAL_PRODUTO", db::Value(51)},
                  {"TIPO_UNIDADE_MEDIDA", db::Value("KG")},
                  {"MODO_EMBARQUE", db::Value("L")},
                  {"QUANTIDADE", db::Value(5.0)},
                  {"VALOR_UNITARIO", db::Value(10.0)},
                  {"VALOR_TOTAL", db::Value(50.0)},
                  {"ID_CAMPANHA_FIFO", db::Value(0)},
                  {"COMISSAO", db::Value(2.0)},
                  {"CODIGO_UNIDADE_MEDIDA", db::Value("KG")},
                  {"QUANTIDADE_EXPEDIDO", db::Value(0)},
                  {"QUANTIDADE_PESO", db::Value(0)},
                  {"CODIGO_ITEM_PEDIDO_CLIENTE", db::Value(1)},
                  {"CODIGO_PRODUTO_CLIENTE", db::Value("C-1")},
                  {"QUANTIDADE_AUXILIAR", db::Value(3)}};
  // The copy must come after the last column is filled in. A column added to atual below this line
  // would count as a change and switch on entries that watch for edits.
  f.item.antigo = f.item.atual;
  // Table 1 here is what an item's own table is compared with: a case that gives the item table 1
  // follows the order, one that gives it table 2 departs from it.
  f.pedido.atual = {{"SEQUENCIAL_PEDIDO", db::Value(9001)},
                    {"SEQUENCIAL_TABELA_PRECO", db::Value(1)},
                    {"CODIGO_REPRESENTANTE", db::Value(1)},
                    {"QUANTIDADE_PREVISTA", db::Value(0)},
                    {"PEDIDO_PLATAFORMA", db::Value(0)}};
  f.pedido.antigo = f.pedido.atual;
  // Same key as SEQUENCIAL_PRODUTO above, so the editor already knows the product and
  // ProdutoAnterior has nothing to fill in. Zero stands for knowing none.
  f.campos.old_sequencial_produto = 51;
  // The screen is optional in the facts and has to be created before the arrow accesses that
  // follow. Cases without a screen reset it again.
  f.tela = TelaFatos{};
  // Equal to QUANTIDADE, so the quantity does not count as raised until a case changes it.
  f.tela->Quantidade = 5;
  f.tela->vUnidadeMedida = QStringLiteral("KG");
  // Carries both a thousands dot and a decimal comma, so the TextoMedia step has something to
  // remove and something to keep.
  f.tela->textoMedia = QStringLiteral("1.234,5");
  f.tabela = 1;
  // Matches VALOR_TOTAL, as it would for an item saved with this value and then reopened.
  f.totalGravado = 50;
  return f;
}

// Turns the edited item into one being inserted. The current values stay, so a new item still has
// its quantity of 5 and its total of 50.
void novo(FatosItem& f) {
  f.inserindo = true;
  // The columns remain as keys and only their old values become null, which leaves nothing read
  // from before to compare with or subtract.
  for (auto& [coluna, valor] : f.item.antigo) valor = db::Value();
}
// Writes straight into the current values and leaves antigo alone, so the rules see an edit by the
// user. A column the base item lacks is created by the assignment.
void muda(FatosItem& f, const char* coluna, const db::Value& v) { f.item.atual[coluna] = v; }

// Lookup is by name rather than by position, so the cases survive a reordering. An unknown name
// throws, which keeps a misspelt case from passing unnoticed.
const RegraGravacaoItem& regra(const char* nome) { return RegraGravacaoItemPorNome(nome); }
bool aplica(const char* nome, const FatosItem& f) {
  // An entry without a condition applies to every item, so a missing quando has to count as true
  // and must not be called.
  const RegraGravacaoItem& r = regra(nome);
  return !r.quando || r.quando(f);
}

// Sequence matters because steps write into facts and columns that entries further down read.
// TabelaDoItem, for example, settles the item's table before anything else runs.
TEST(RegrasGravacaoItem, RunInTheOrderOfTheRuleBook) {
  const std::vector<std::string> ordem = {"TabelaDoItem",
                                          "TabelaDoItemNaTela",
                                          "TextoMedia",
                                          "CreditoAtualizado",
                                          "LimiteItens",
                                          "ProdutoAnterior",
                                          "FormaExpedicao",
                                          "Quantidade",
                                          "LinhaDoAgente",
                                          "SequencialProduto",
                                          "PesoLiquido",
                                          "QuantidadePreco",
                                          "VendaLiberada",
                                          "PrecoFifo",
                                          "PesoMinimoNegociado",
                                          "PisoPreco",
                                          "NecessitaAprovacao",
                                          "PrecoMaximo",
                                          "ComissaoComposta",
                                          "TravaPedido",
                                          "LimiteCredito",
                                          "LimiteDia",
                                          "LimitePedido",
                                          "ProdutoNaTabela",
                                          "QuantidadesExpedidas",
                                          "QuantidadeAumentada",
                                          "ExpedidoPelaForma",
                                          "ValorUnitario",
                                          "ValorZerado",
                                          "ProdutoFaturamento",
                                          "UnidadeFaturamento",
                                          "CriterioFaturamento",
                                          "ExpedidoMinimo",
                                          "Comissao",
                                          "PedidoAgrupado",
                                          "PedidoFaturado",
                                          "QuantidadesRefaturadas",
                                          "PesoBrutoRefaturado",
                                          "ItensDaNota",
                                          "ItemPedidoCliente",
                                          "CodigoProdutoCliente",
                                          "QuantidadeAuxiliar",
                                          "ColunasDerivadas",
                                          "TotalDoPedido"};
  std::vector<std::string> nomes;
  // Collecting the names first and comparing whole lists makes an added, removed or moved entry
  // fail, and the failure shows both sequences.
  for (const RegraGravacaoItem& r : RegrasGravacaoItem()) nomes.emplace_back(r.nome);
  EXPECT_EQ(nomes, ordem);
  // Guards the lookup the other tests lean on: a name outside the book must throw, not return some
  // default entry.
  EXPECT_THROW(RegraGravacaoItemPorNome("Inexistente"), std::invalid_argument);
}

// Keeps the base item honest. The tables below change one or two facts and blame the outcome on
// them, which holds only while the untouched item draws no refusal and no notice from the entries
// that apply to it.
TEST(RegrasGravacaoItem, AnItemThatBreaksNoRulePassesEveryOne) {
  for (const RegraGravacaoItem& r : RegrasGravacaoItem()) {
    // Built anew for each entry and never passed to a step, so the checks judge the facts as
    // item() gives them, not as an earlier step would leave them.
    const FatosItem f = item();
    // An entry that does not apply is skipped, as its check may well refuse facts it was never
    // meant to see.
    if (r.quando && !r.quando(f)) continue;
    if (r.verifica) {
      EXPECT_FALSE(r.verifica(f).has_value()) << r.nome;
    }
    if (r.aviso) {
      EXPECT_FALSE(r.aviso(f).has_value()) << r.nome;
    }
  }
}

TEST(RegrasGravacaoItem, WhenEachEntryApplies) {
  // A null ajusta means the base item as it is. The como text appears only in the failure message,
  // to tell apart several cases of the same entry.
  struct Caso {
    const char* regra;
    const char* como;
    std::function<void(FatosItem&)> ajusta;
    bool aplica;
  };
  // Clears the optional screen facts. The cases that combine this with another change capture it
  // by reference, which is sound because the table lives in the same scope.
  const auto semTela = [](FatosItem& f) { f.tela.reset(); };
  // Cases come mostly in pairs that differ by one fact, so each shows which fact switches the
  // entry. For LimiteCredito the total read is 50: 50.01 applies, while 50 and 40 do not, since a
  // value that does not grow needs no new credit.
  const Caso casos[] = {
      {"TabelaDoItemNaTela", "item follows the order's table", nullptr, false},
      {"TabelaDoItemNaTela", "item has its own table",
       [](FatosItem& f) { muda(f, "SEQUENCIAL_TABELA_PRECO", db::Value(2)); }, true},
      {"TabelaDoItemNaTela", "own table, no screen",
       [&](FatosItem& f) {
         // Table 2 differs from the order's table 1, which on its own makes the entry apply, as
         // the case before shows. Removing the screen is what turns it off.
         muda(f, "SEQUENCIAL_TABELA_PRECO", db::Value(2));
         semTela(f);
       },
       false},
      {"TextoMedia", "no screen", semTela, false},
      {"CreditoAtualizado", "edit, value as read", nullptr, false},
      {"CreditoAtualizado", "edit, value changed", [](FatosItem& f) { muda(f, "VALOR_TOTAL", db::Value(60.0)); }, true},
      {"CreditoAtualizado", "new item", novo, true},
      {"LimiteItens", "new item, no limit", novo, false},
      {"LimiteItens", "edit, limit 1", [](FatosItem& f) { f.campos.limite_itens_pedido = 1; }, false},
      {"LimiteItens", "new item, limit 1",
       [](FatosItem& f) {
         // Both facts are needed: the two cases above have a new item without a limit and a limit
         // without a new item, and neither applies.
         novo(f);
         f.campos.limite_itens_pedido = 1;
       },
       true},
      {"ProdutoAnterior", "editor knows the product", nullptr, false},
      {"ProdutoAnterior", "editor knows none", [](FatosItem& f) { f.campos.old_sequencial_produto = 0; }, true},
      {"FormaExpedicao", "mode as read", nullptr, false},
      {"FormaExpedicao", "mode changed", [](FatosItem& f) { muda(f, "MODO_EMBARQUE", db::Value("B")); }, true},
      {"FormaExpedicao", "new item",
       [](FatosItem& f) {
         // On a new item the old mode is null, so L to B would look like a change. The entry still
         // must not apply, because there is no earlier mode to leave behind.
         novo(f);
         muda(f, "MODO_EMBARQUE", db::Value("B"));
       },
       false},
      {"NecessitaAprovacao", "floors leave the cap out", [](FatosItem& f) { f.parametros.itemPedidoAbaixoTabela = 1; },
       false},
      {"PrecoMaximo", "agreement", [](FatosItem& f) { f.pedido.atual["CONDICAO_DESCONTO_ACRESCER"] = db::Value(1); },
       true},
      {"PrecoMaximo", "price tables in use", [](FatosItem& f) { f.usaTabelaPreco = true; }, true},
      {"PrecoMaximo", "no floor", nullptr, false},
      {"LimiteCredito", "edit, value as read", nullptr, false},
      {"LimiteCredito", "edit, value lowered", [](FatosItem& f) { muda(f, "VALOR_TOTAL", db::Value(40.0)); }, false},
      {"LimiteCredito", "edit, value raised", [](FatosItem& f) { muda(f, "VALOR_TOTAL", db::Value(50.01)); }, true},
      {"LimiteCredito", "new item", novo, true},
      {"LimiteDia", "new item, limit per order", novo, false},
      {"LimiteDia", "new item, limit per day",
       [](FatosItem& f) {
         // The limit kind chooses between LimiteDia and LimitePedido. With D a new item goes to
         // the daily check, and without it to the check per order, never to both in these cases.
         novo(f);
         f.tipoLimite = QStringLiteral("D");
       },
       true},
      {"LimitePedido", "new item, limit per day",
       [](FatosItem& f) {
         // Counterpart of the daily case: the same facts that switch LimiteDia on must switch this
         // entry off.
         novo(f);
         f.tipoLimite = QStringLiteral("D");
       },
       false},
      {"LimitePedido", "new item", novo, true},
      {"QuantidadesExpedidas", "sale", nullptr, true},
      {"QuantidadesExpedidas", "re-invoicing", [](FatosItem& f) { f.origem = QStringLiteral("BO"); }, false},
      {"QuantidadeAumentada", "quantity as opened", nullptr, false},
      {"QuantidadeAumentada", "quantity raised", [](FatosItem& f) { muda(f, "QUANTIDADE", db::Value(6.0)); }, true},
      {"QuantidadeAumentada", "raised, no screen",
       [&](FatosItem& f) {
         // Six is above the 5 opened on the screen, so the raise alone would make the entry apply.
         // Without a screen it does not.
         muda(f, "QUANTIDADE", db::Value(6.0));
         semTela(f);
       },
       false},
      {"ExpedidoPelaForma", "simplified manual shipping", [](FatosItem& f) { f.simplificado = true; }, false},
      {"UnidadeFaturamento", "no billing unit", nullptr, false},
      {"UnidadeFaturamento", "blank billing unit",
       [](FatosItem& f) { muda(f, "UNIDADE_MEDIDA_FATURAMENTO", db::Value("  ")); }, false},
      {"UnidadeFaturamento", "billing unit",
       [](FatosItem& f) { muda(f, "UNIDADE_MEDIDA_FATURAMENTO", db::Value("CX")); }, true},
      {"ExpedidoMinimo", "no screen", semTela, false},
      {"Comissao", "edit", nullptr, true},
      {"Comissao", "new item", novo, false},
      {"Comissao", "re-invoicing", [](FatosItem& f) { f.origem = QStringLiteral("BO"); }, false},
      {"PedidoAgrupado", "edit, nothing changed", nullptr, false},
      {"PedidoAgrupado", "quantity changed", [](FatosItem& f) { muda(f, "QUANTIDADE", db::Value(6.0)); }, true},
      {"PedidoAgrupado", "billing quantity changed",
       [](FatosItem& f) { muda(f, "QUANTIDADE_FATURAMENTO", db::Value(1.0)); }, true},
      {"PedidoAgrupado", "price changed", [](FatosItem& f) { muda(f, "VALOR_UNITARIO", db::Value(11.0)); }, false},
      {"PedidoAgrupado", "price changed, billing criterion shown",
       [](FatosItem& f) {
         // The price going from 10 to 11 is not enough, as the case above shows. It counts as a
         // change to a grouped order only when the billing criterion is on display.
         muda(f, "VALOR_UNITARIO", db::Value(11.0));
         f.tela->vVisualizaCriterioFat = 1;
       },
       true},
      {"PedidoAgrupado", "new item", [](FatosItem& f) { novo(f); }, false},
      {"QuantidadesRefaturadas", "re-invoicing, quantity as read",
       [](FatosItem& f) { f.origem = QStringLiteral("BO"); }, false},
      {"QuantidadesRefaturadas", "re-invoicing, quantity changed",
       [](FatosItem& f) {
         // Needs both facts: BO marks the item as re-invoiced, and the quantity has to move from
         // the 5 that was read. The case before leaves the quantity alone and stays off.
         f.origem = QStringLiteral("BO");
         muda(f, "QUANTIDADE", db::Value(6.0));
       },
       true},
      {"PesoBrutoRefaturado", "sale, quantity changed", [](FatosItem& f) { muda(f, "QUANTIDADE", db::Value(6.0)); },
       false},
      {"ItensDaNota", "other country", [](FatosItem& f) { f.campos.v_total_itens_nota = 10; }, false},
      {"ItensDaNota", "country 5860 with an invoice limit",
       [](FatosItem& f) {
         // The limit of 10 alone does not apply the entry, as the previous case shows. The country
         // code must match as well.
         f.campos.v_codigo_pais_empresa = 5860;
         f.campos.v_total_itens_nota = 10;
       },
       true},
      {"ItemPedidoCliente", "customer sends no purchase order", nullptr, false},
      {"CodigoProdutoCliente", "customer sends its purchase order",
       [](FatosItem& f) { f.campos.vExigeInfPedidoCompraXML = 1; }, true},
      {"QuantidadeAuxiliar", "asked, by reader", [](FatosItem& f) { f.campos.vExigeInfQtdeAuxiliar = 1; }, false},
      {"QuantidadeAuxiliar", "asked, manual",
       [](FatosItem& f) {
         // Being asked for is not enough while the mode is L, as in the case above. Mode B, the
         // manual one, makes the auxiliary quantity required.
         f.campos.vExigeInfQtdeAuxiliar = 1;
         muda(f, "MODO_EMBARQUE", db::Value("B"));
       },
       true},
  };
  for (const Caso& c : casos) {
    // A fresh copy per case, so no change leaks into the next row of the table.
    FatosItem f = item();
    if (c.ajusta) c.ajusta(f);
    EXPECT_EQ(aplica(c.regra, f), c.aplica) << c.regra << ": " << c.como;
  }
}

// Each refusal: its text, its box, the field the focus goes to, the caption and what else it does.
TEST(RegrasGravacaoItem, Refusals) {
  // The defaults spare the common case: a box that is only shown, with no caption of its own. Rows
  // state ao or titulo only where the entry departs from that.
  struct Caso {
    const char* regra;
    std::function<void(FatosItem&)> ajusta;
    const char* mensagem;
    MsgKind tipo;
    CampoItem foco;
    AoRecusar ao = AoRecusar::Mostra;
    const char* titulo = "";
  };
  // Lifts a change to the price row into a change to the whole facts. The inner function is
  // captured by value because the returned lambda outlives the parameter, which inside here hides
  // the free function muda.
  const auto preco = [](std::function<void(LinhaPreco&)> muda) { return [muda](FatosItem& f) { muda(f.preco); }; };
  // Caption shared by the three limit entries, for credit, day and order. The other refusals are
  // expected to carry an empty one.
  const char* credito = ".:: Advertência ::.";
  const Caso casos[] = {
      {"LimiteItens",
       [](FatosItem& f) {
         // With a limit of 2 and 2 items already stored, this one would be the third. The stored
         // count alone reaches the limit, so equality already refuses.
         f.campos.limite_itens_pedido = 2;
         f.itensGravados = 2;
       },
       "Quantidade de itens maior que a quantidade permitida.", MsgKind::Warning, CampoItem::Volta},
      {"FormaExpedicao", [](FatosItem& f) { f.temLeitura = true; },
       "Existe Expedição efetuada para este item!\rFaça o estorno para poder alterar a \"Forma de Expedição\"!",
       MsgKind::Error, CampoItem::Volta, AoRecusar::Erro},
      {"Quantidade", [](FatosItem& f) { muda(f, "QUANTIDADE", db::Value(-1.5)); },
       "Valor inválido para o campo quantidade.\rValor informado: -1,5", MsgKind::Warning, CampoItem::Volta},
      {"Quantidade", [](FatosItem& f) { muda(f, "QUANTIDADE", db::Value()); },
       "Valor inválido para o campo quantidade.\rValor informado: ", MsgKind::Warning, CampoItem::Volta},
      {"LinhaDoAgente", [](FatosItem& f) { f.linhaDoAgente = false; },
       "Este produto pertence a uma linha que não está liberada para o agente.\rVerifique as preferências do "
       "cadastro do agente.",
       MsgKind::Warning, CampoItem::Volta},
      {"PesoLiquido", [](FatosItem& f) { f.pesoLiquido = 0; }, "Produto sem Peso Líquido Cadastrado!", MsgKind::Warning,
       CampoItem::Volta},
      {"VendaLiberada", preco([](LinhaPreco& p) { p.VENDA_LIBERADA = 0; }),
       "Este produto não está liberado na tabela de preço ! ", MsgKind::Warning, CampoItem::Volta},
      {"PrecoFifo",
       [](FatosItem& f) {
         // The campaign price of 10.5 is above the row's 10, so the check refuses and prints the
         // price with four decimals and a comma. The base item's numeric product code matters,
         // since a code like ABC would let it through.
         muda(f, "ID_CAMPANHA_FIFO", db::Value(3));
         f.preco.PRECO_FIFO = 10.5;
       },
       "Valor unitário não pode ser menor que o valor cadastrado na Campanha Fifo (R$ 10,5000 ) !", MsgKind::Warning,
       CampoItem::Volta, AoRecusar::EsvaziaQuantidadeValor},
      {"PisoPreco",
       [](FatosItem& f) {
         // One cent above the price of 10 is enough to refuse. The edges test has the matching
         // case with a floor of exactly 10, which passes.
         f.usaTabelaPreco = true;
         f.preco.PRECO_MINIMO = 10.01;
       },
       "Valor unitário não pode ser menor que 10,0100 !", MsgKind::Warning, CampoItem::ValorUnitario},
      {"PrecoMaximo",
       [](FatosItem& f) {
         // A maximum of 9 lies below the price of 10. This order does not go to approval, so the
         // entry refuses. The edges test sets the same maximum with approval and gets only a
         // notice.
         f.usaTabelaPreco = true;
         f.preco.PRECO_MAXIMO = 9;
       },
       "O valor máximo permitido é de R$ 9,0000", MsgKind::Warning, CampoItem::Nenhum},
      {"LimiteCredito", [](FatosItem& f) { f.ultrapassouCredito = true; },
       "Valor do Pedido Ultrapassou o limite de Crédito do Cliente !", MsgKind::Warning, CampoItem::Volta,
       AoRecusar::Mostra, credito},
      {"LimiteDia", [](FatosItem& f) { f.ultrapassouDia = true; },
       "Valor do Pedido Ultrapassou o limite por Dia do Cliente !", MsgKind::Warning, CampoItem::Volta,
       AoRecusar::Mostra, credito},
      {"LimitePedido", [](FatosItem& f) { f.ultrapassouPedido = true; },
       "Valor do Pedido Ultrapassou o limite por Pedido do Cliente !", MsgKind::Warning, CampoItem::Volta,
       AoRecusar::Mostra, credito},
      {"ProdutoNaTabela", [](FatosItem& f) { f.naTabela = false; }, "Este produto não pertence à esta tabela! ",
       MsgKind::Warning, CampoItem::Volta},
      {"ValorZerado", [](FatosItem& f) { muda(f, "VALOR_UNITARIO", db::Value(0.0)); },
       "O item está com o valor unitário zerado. Verifique!", MsgKind::Error, CampoItem::ValorUnitario},
      {"UnidadeFaturamento", [](FatosItem& f) { f.unidadeFaturamentoConvertida = false; },
       "Unidade de Medida não permitida! É preciso cadastrar esta unidade de medida nas conversões de unidade do "
       "cadastro de produto.",
       MsgKind::Warning, CampoItem::Volta},
      {"CriterioFaturamento",
       [](FatosItem& f) {
         // The spaces around KG are deliberate: the check has to trim before comparing, or the
         // same unit would pass as a different one.
         f.tela->vVisualizaCriterioFat = 1;
         muda(f, "UNIDADE_MEDIDA_FATURAMENTO", db::Value(" KG "));
       },
       "A unidade de medida do critério de faturamento tem que ser diferente da unidade de medida informada no "
       "folder geral opção \"Tipo de Medida\".",
       MsgKind::Error, CampoItem::UnidadeFaturamento},
      {"PedidoAgrupado",
       [](FatosItem& f) {
         // Three facts lead to this text: the company uses grouping, the order is part of one, and
         // PEDIDO_PLATAFORMA is 1. The last chooses between the two messages.
         f.utilizaPedidoPlataforma = QStringLiteral("1");
         f.agrupado = true;
         f.pedido.atual["PEDIDO_PLATAFORMA"] = db::Value(1);
       },
       "Alteração não permitida! O Pedido já foi agrupado pelo programa de Agrupamento de Pedidos!", MsgKind::Error,
       CampoItem::Nenhum},
      {"PedidoAgrupado",
       [](FatosItem& f) {
         // PEDIDO_PLATAFORMA stays 0 from the base order, so the other message is due: this order
         // came out of a grouping, which must be undone first.
         f.utilizaPedidoPlataforma = QStringLiteral("1");
         f.agrupado = true;
       },
       "Alteração não permitida! Este Pedido foi gerado pelo Agrupamento de Pedidos. É necessário Desfazer o "
       "Agrupamento para efetuar a alteração!",
       MsgKind::Error, CampoItem::Nenhum},
      {"PedidoFaturado", [](FatosItem& f) { f.situacaoGravada = QStringLiteral("F"); },
       "Alteração não permitida! O Pedido já foi faturado!", MsgKind::Error, CampoItem::Nenhum},
      {"ItensDaNota",
       [](FatosItem& f) {
         // Thirteen items against a limit of 12. The message quotes the limit, not the count.
         f.campos.v_total_itens_nota = 12;
         f.itensDaNota = 13;
       },
       "Este pedido excedeu o total de 12 itens! Por favor, gere um novo pedido! ", MsgKind::Error, CampoItem::Volta},
      {"ItemPedidoCliente", [](FatosItem& f) { muda(f, "CODIGO_ITEM_PEDIDO_CLIENTE", db::Value(0)); },
       "ATENÇÃO! É obrigatório informar o Item Pedido Cliente. Por favor verifique!", MsgKind::Warning,
       CampoItem::ItemPedidoCliente},
      {"CodigoProdutoCliente", [](FatosItem& f) { muda(f, "CODIGO_PRODUTO_CLIENTE", db::Value()); },
       "ATENÇÃO! É obrigatório informar o Código Produto Cliente. Por favor verifique!", MsgKind::Warning,
       CampoItem::CodigoProdutoCliente},
      {"QuantidadeAuxiliar", [](FatosItem& f) { muda(f, "QUANTIDADE_AUXILIAR", db::Value(0)); },
       "ATENÇÃO! É obrigatório informar a Quantidade Auxiliar. Por favor verifique!", MsgKind::Warning,
       CampoItem::QuantidadeAuxiliar},
  };
  for (const Caso& c : casos) {
    FatosItem f = item();
    c.ajusta(f);
    const RegraGravacaoItem& r = regra(c.regra);
    // Stops before the call if the entry has no check, so the failure names the entry instead of
    // coming from calling something empty.
    ASSERT_TRUE(r.verifica) << c.regra;
    // The check is called without asking quando first. That is why LimiteItens can be tested on an
    // edited item, although its condition applies it only to new ones.
    const auto recusa = r.verifica(f);
    // Has to be fatal, because the lines below look inside the refusal. It also ends the test, so
    // the cases after a missing refusal are not reported in that run.
    ASSERT_TRUE(recusa.has_value()) << c.regra << ": " << c.mensagem;
    EXPECT_EQ(recusa->mensagem, u8(c.mensagem)) << c.regra;
    EXPECT_EQ(recusa->tipo, c.tipo) << c.regra;
    EXPECT_EQ(recusa->foco, c.foco) << c.regra;
    EXPECT_EQ(recusa->titulo, u8(c.titulo)) << c.regra;
    // These refusals must all reach the user. The silent kind is covered by the commission case in
    // the edges test.
    EXPECT_FALSE(recusa->silencioso) << c.regra;
    // What else happens on refusal belongs to the entry, not to the refusal returned, so it is the
    // same whatever facts led there.
    EXPECT_EQ(r.aoRecusar, c.ao) << c.regra;
  }
}

// The edges of the refusals: what passes right at the limit, and what the screen already said.
TEST(RegrasGravacaoItem, EdgesOfTheRefusals) {
  // Returns the refusal itself, if there is one, so a case can either expect none or look at its
  // fields. As in the refusals test, the entry's condition is not consulted.
  const auto verifica = [](const char* nome, const std::function<void(FatosItem&)>& ajusta) {
    FatosItem f = item();
    ajusta(f);
    return regra(nome).verifica(f);
  };
  // One item below the limit passes; services need no weight; a price right at the floor passes.
  EXPECT_FALSE(verifica("LimiteItens", [](FatosItem& f) {
    f.campos.limite_itens_pedido = 2;
    // One stored item leaves room for exactly one more under a limit of 2.
    f.itensGravados = 1;
  }));
  EXPECT_FALSE(verifica("PesoLiquido", [](FatosItem& f) {
    f.pesoLiquido = 0;
    // The zero weight alone is refused in the table above. Only the material type S makes the
    // difference here.
    f.tipoMaterial = QStringLiteral("S");
  }));
  EXPECT_FALSE(verifica("PisoPreco", [](FatosItem& f) {
    f.usaTabelaPreco = true;
    f.preco.PRECO_MINIMO = 10;
  }));
  // A campaign item skips the floors, never its campaign price.
  EXPECT_FALSE(verifica("PisoPreco", [](FatosItem& f) {
    f.usaTabelaPreco = true;
    // A floor of 20 is far above the price of 10, so nothing but the campaign number set next can
    // let this through.
    f.preco.PRECO_MINIMO = 20;
    muda(f, "ID_CAMPANHA_FIFO", db::Value(3));
  }));
  EXPECT_FALSE(verifica("PrecoFifo", [](FatosItem& f) {
    muda(f, "ID_CAMPANHA_FIFO", db::Value(3));
    f.preco.PRECO_FIFO = 10;
  }));
  // A non-numeric product code has no campaign price.
  EXPECT_FALSE(verifica("PrecoFifo", [](FatosItem& f) {
    muda(f, "ID_CAMPANHA_FIFO", db::Value(3));
    muda(f, "CODIGO_PRODUTO", db::Value("ABC"));
    // The same 10.5 that is refused for product 2001. With the code ABC the check must not compare
    // prices at all.
    f.preco.PRECO_FIFO = 10.5;
  }));
  EXPECT_FALSE(verifica("ItensDaNota", [](FatosItem& f) {
    f.campos.v_total_itens_nota = 12;
    // Twelve of 12 still fits, where 13 is refused: this limit is broken only when exceeded,
    // unlike LimiteItens, which refuses on reaching it.
    f.itensDaNota = 12;
  }));
  // The billing unit compares trimmed; another unit passes.
  EXPECT_FALSE(verifica("CriterioFaturamento", [](FatosItem& f) {
    f.tela->vVisualizaCriterioFat = 1;
    muda(f, "UNIDADE_MEDIDA_FATURAMENTO", db::Value("CX"));
  }));
  // A grouping the company does not use refuses nothing.
  EXPECT_FALSE(verifica("PedidoAgrupado", [](FatosItem& f) { f.agrupado = true; }));
  // The screen told the user about the commission: the save only stops.
  const auto comissao = verifica("Comissao", [](FatosItem& f) { f.comissaoPermitida = false; });
  // Fatal, since the next lines read the refusal.
  ASSERT_TRUE(comissao.has_value());
  EXPECT_TRUE(comissao->silencioso);
  EXPECT_EQ(comissao->foco, CampoItem::Nenhum);

  // Above the maximum of an order that goes to approval the user is told and the save goes on.
  FatosItem f = item();
  // Price tables in use and a maximum of 9 repeat the set-up that is refused in the table above.
  // The two facts set after them turn the refusal into a notice.
  f.usaTabelaPreco = true;
  f.preco.PRECO_MAXIMO = 9;
  f.necessitaAprovacao = true;
  f.calculoFaturamento = QStringLiteral("METODO_O");
  const RegraGravacaoItem& maximo = regra("PrecoMaximo");
  // Check and notice must not both fire on the same facts: a refusal would stop the save that the
  // notice says goes on.
  EXPECT_FALSE(maximo.verifica(f).has_value());
  const auto aviso = maximo.aviso(f);
  ASSERT_TRUE(aviso.has_value());
  // Same opening as the refusal, with the approval sentence added, so the user learns why the save
  // is not stopped.
  EXPECT_EQ(aviso->mensagem, u8("O valor máximo permitido é de R$ 9,0000. O Pedido será enviado para Aprovação!"));
  EXPECT_EQ(aviso->tipo, MsgKind::Warning);
  EXPECT_EQ(aviso->foco, CampoItem::Nenhum);
}

// What the steps write into the row (and into the facts the later rules read).
TEST(RegrasGravacaoItem, WhatTheStepsWrite) {
  // Each case names one column and the value expected in it after the step. A null esperado means
  // the step must leave the column empty.
  struct Caso {
    const char* regra;
    const char* como;
    std::function<void(FatosItem&)> ajusta;
    const char* coluna;
    db::Value esperado;
  };
  // Some values separate near alternatives. A price of 10.12349 must become 10.1234, where
  // rounding would give 10.1235. Five kilograms at a gross weight of 2 make 2.5 units, and the
  // half goes to the even 2, not up to 3.
  const Caso casos[] = {
      {"TabelaDoItem", "the order's table is not stored on the item",
       [](FatosItem& f) { muda(f, "SEQUENCIAL_TABELA_PRECO", db::Value(1)); }, "SEQUENCIAL_TABELA_PRECO", db::Value()},
      {"TabelaDoItem", "an own table stays", [](FatosItem& f) { muda(f, "SEQUENCIAL_TABELA_PRECO", db::Value(2)); },
       "SEQUENCIAL_TABELA_PRECO", db::Value(2)},
      {"SequencialProduto", "the product code's key", [](FatosItem& f) { f.sequencialProduto = db::Value(52); },
       "SEQUENCIAL_PRODUTO", db::Value(52)},
      {"SequencialProduto", "no such product", [](FatosItem& f) { f.sequencialProduto = db::Value(); },
       "SEQUENCIAL_PRODUTO", db::Value()},
      {"PesoMinimoNegociado", "a released agreement price",
       [](FatosItem& f) {
         // The agreement is marked on the order, not on the item. With a released price in the
         // price row, its negotiated minimum weight of 300 is copied to the item.
         f.pedido.atual["CONDICAO_DESCONTO_ACRESCER"] = db::Value(1);
         f.preco.PRECO_LIBERADO = 11;
         f.preco.PESO_MINIMO_NEGOCIADO = 300;
       },
       "PESO_MINIMO_NEGOCIADO", db::Value(300.0)},
      {"PisoPreco", "the table's prices",
       [](FatosItem& f) {
         f.usaTabelaPreco = true;
         // The two minimums differ on purpose: 9.5 must land in VALOR_UNITARIO_TABELA, while 9
         // goes to VALOR_UNITARIO_MINIMO in the next case. Equal numbers would hide a swap.
         f.preco.PRECO_MINIMO = 9;
         f.preco.PRECO_MINIMO_TABELA = 9.5;
       },
       "VALOR_UNITARIO_TABELA", db::Value(9.5)},
      {"PisoPreco", "the minimum price",
       [](FatosItem& f) {
         f.usaTabelaPreco = true;
         f.preco.PRECO_MINIMO = 9;
       },
       "VALOR_UNITARIO_MINIMO", db::Value(9.0)},
      {"ComissaoComposta", "composed commission, table price of the row",
       [](FatosItem& f) {
         f.composicaoComissao = QStringLiteral("O");
         // With no other source chosen, the table price of 8.25 comes from the price row. The next
         // case changes the source.
         f.preco.PRECO_MINIMO_TABELA = 8.25;
       },
       "VALOR_UNITARIO_TABELA", db::Value(8.25)},
      {"ComissaoComposta", "composed commission, the server's table price",
       [](FatosItem& f) {
         f.composicaoComissao = QStringLiteral("O");
         // T moves the source from the price row to the server's value, so 7.5 is expected.
         f.valorTabelaPreco = QStringLiteral("T");
         f.valorTabelaServidor = db::Value(7.5);
       },
       "VALOR_UNITARIO_TABELA", db::Value(7.5)},
      {"QuantidadesExpedidas", "batch readings stored",
       [](FatosItem& f) {
         // The third value, 4.5, is the one checked, in QUANTIDADE_PESO. It differs from the other
         // two, so taking the wrong one would show.
         f.expedidoGravado = FatosItem::Expedido{db::Value(1), db::Value(4), db::Value(4.5)};
       },
       "QUANTIDADE_PESO", db::Value(4.5)},
      {"QuantidadesExpedidas", "no readings", nullptr, "EXPEDIDO_ITEM", db::Value(0.0)},
      {"QuantidadeAumentada", "raised quantity ships again",
       [](FatosItem& f) { muda(f, "EXPEDIDO_ITEM", db::Value(1)); }, "EXPEDIDO_ITEM", db::Value(0.0)},
      {"ExpedidoPelaForma", "manual", [](FatosItem& f) { muda(f, "MODO_EMBARQUE", db::Value("B")); }, "EXPEDIDO_ITEM",
       db::Value(1.0)},
      {"ExpedidoPelaForma", "reader, nothing read", [](FatosItem& f) { muda(f, "EXPEDIDO_ITEM", db::Value(1)); },
       "EXPEDIDO_ITEM", db::Value(0.0)},
      {"ExpedidoPelaForma", "reader, weighed",
       [](FatosItem& f) {
         muda(f, "EXPEDIDO_ITEM", db::Value(1));
         // A weight of 2 is what keeps the shipped mark at 1. In the case above nothing was read
         // or weighed, and the same mark is reset to 0.
         muda(f, "QUANTIDADE_PESO", db::Value(2));
       },
       "EXPEDIDO_ITEM", db::Value(1)},
      {"ValorUnitario", "cut to four decimals", [](FatosItem& f) { muda(f, "VALOR_UNITARIO", db::Value(10.12349)); },
       "VALOR_UNITARIO", db::Value(10.1234)},
      {"ValorUnitario", "raised to the campaign price",
       [](FatosItem& f) {
         // Only an item in a campaign is lifted: its price of 10 becomes the campaign's 10.5.
         muda(f, "ID_CAMPANHA_FIFO", db::Value(3));
         f.preco.PRECO_FIFO = 10.5;
       },
       "VALOR_UNITARIO", db::Value(10.5)},
      {"ProdutoFaturamento", "the billing product's key", [](FatosItem& f) { f.sequencialProdutoFaturamento = 61; },
       "SEQUENCIAL_PRODUTO_FATURAMENTO", db::Value(61)},
      {"QuantidadesRefaturadas", "units: their weight by the package",
       [](FatosItem& f) {
         // The weight is 5 units times 12, divided by the 4 in a package, which gives 15.
         muda(f, "TIPO_UNIDADE_MEDIDA", db::Value("UN"));
         muda(f, "PESO_BRUTO", db::Value(12.0));
         muda(f, "QUANTIDADE_EMBALAGEM", db::Value(4.0));
       },
       "QUANTIDADE_PESO", db::Value(15.0)},
      {"QuantidadesRefaturadas", "units of a product weighed by unit",
       [](FatosItem& f) {
         // The short code U is treated as units just like UN. The same figures give 60, not 15,
         // because the product's unit P makes 12 the weight of one unit: 5 times 12, with the
         // package left out.
         muda(f, "TIPO_UNIDADE_MEDIDA", db::Value("U"));
         muda(f, "PESO_BRUTO", db::Value(12.0));
         muda(f, "QUANTIDADE_EMBALAGEM", db::Value(4.0));
         f.unidadeProduto = QStringLiteral("P");
       },
       "QUANTIDADE_PESO", db::Value(60.0)},
      {"QuantidadesRefaturadas", "kilograms: their units, halves to even",
       [](FatosItem& f) { muda(f, "PESO_BRUTO", db::Value(2.0)); }, "QUANTIDADE_EXPEDIDO", db::Value(2.0)},
      {"PesoBrutoRefaturado", "the server's gross weight", [](FatosItem& f) { f.pesoBrutoRefaturado = 5.5; },
       "QUANTIDADE_PESO_BRUTO", db::Value(5.5)},
      {"PesoBrutoRefaturado", "none from the server", [](FatosItem& f) { muda(f, "QUANTIDADE_PESO_BRUTO", 7.0); },
       "QUANTIDADE_PESO_BRUTO", db::Value(7.0)},
      {"ColunasDerivadas", "kilograms: stored code", nullptr, "TIPO_UNIDADE_MEDIDA", db::Value("P")},
      {"ColunasDerivadas", "kilograms: the screen's average weight", [](FatosItem& f) { f.tela->xPeso = 1.25; },
       "PESO_MEDIO_ESTOQUE", db::Value(1.25)},
      {"ColunasDerivadas", "kilograms: the units the screen counted", [](FatosItem& f) { f.tela->MediaQuantidade = 4; },
       "QUANTIDADE_ITEM", db::Value(4.0)},
      {"ColunasDerivadas", "units: stored code", [](FatosItem& f) { muda(f, "TIPO_UNIDADE_MEDIDA", db::Value("UN")); },
       "TIPO_UNIDADE_MEDIDA", db::Value("U")},
      {"ColunasDerivadas", "units of a kilogram product keep the average they were valued with",
       [](FatosItem& f) {
         muda(f, "TIPO_UNIDADE_MEDIDA", db::Value("UN"));
         // The average goes to PESO_MEDIO_ESTOQUE for units too, not only for kilograms as in the
         // earlier case.
         f.tela->xPeso = 1.5;
       },
       "PESO_MEDIO_ESTOQUE", db::Value(1.5)},
      {"ColunasDerivadas", "units: the weight the screen counted",
       [](FatosItem& f) {
         muda(f, "TIPO_UNIDADE_MEDIDA", db::Value("U"));
         // For units the screen's count is a weight and goes to PESO_ITEM. For kilograms it is a
         // number of units and goes to QUANTIDADE_ITEM.
         f.tela->MediaPeso = 7.5;
       },
       "PESO_ITEM", db::Value(7.5)},
  };
  for (const Caso& c : casos) {
    FatosItem f = item();
    if (c.ajusta) c.ajusta(f);
    // Starts the list of written columns empty, so whatever it holds afterwards came from the step
    // under test.
    f.item.escritas.clear();
    // Fails with the entry's name if it has no step, before the next line calls it.
    ASSERT_TRUE(regra(c.regra).aplica) << c.regra;
    regra(c.regra).aplica(f);
    // Reads the column back through the row, and prints its text form on failure next to the
    // case's description.
    EXPECT_EQ(f.item.v(c.coluna), c.esperado) << c.regra << ": " << c.como << " (" << f.item.s(c.coluna) << ")";
  }
}

// Unlike the tables, this test carries one set of facts from step to step, so the order of its
// lines matters: later expectations build on values changed earlier.
TEST(RegrasGravacaoItem, TheItemsTableAndTheValueItAdds) {
  FatosItem f = item();
  regra("TabelaDoItem").aplica(f);
  EXPECT_DOUBLE_EQ(f.tabela, 1);  // no own table: the order's
  muda(f, "SEQUENCIAL_TABELA_PRECO", db::Value(2));
  // Running the step again after the row gets table 2 must replace the earlier result, so the step
  // cannot keep a table once it is settled.
  regra("TabelaDoItem").aplica(f);
  EXPECT_DOUBLE_EQ(f.tabela, 2);

  regra("TextoMedia").aplica(f);
  // The thousands dot goes and the decimal comma stays.
  EXPECT_EQ(f.tela->textoMedia, QStringLiteral("1234,5"));

  // Zero means the editor knows no earlier product, so the step takes key 51 from the row.
  f.campos.old_sequencial_produto = 0;
  regra("ProdutoAnterior").aplica(f);
  EXPECT_DOUBLE_EQ(f.campos.old_sequencial_produto, 51);

  // A new item adds its value; an edited one the difference to its value as read, to the cent.
  muda(f, "VALOR_TOTAL", db::Value(62.345));
  // The total read was 50, so the difference is 12.345 and must come out as 12.34, not 12.35.
  EXPECT_DOUBLE_EQ(AcrescimoPedido(f), 12.34);
  muda(f, "VALOR_TOTAL", db::Value(40.0));
  // Lowering the total gives a negative amount, which must not be clipped to zero: the order
  // really shrinks by 10.
  EXPECT_DOUBLE_EQ(AcrescimoPedido(f), -10);
  novo(f);
  // Once the old values are blank the whole 40 counts, although totalGravado still says 50.
  EXPECT_DOUBLE_EQ(AcrescimoPedido(f), 40);

  // The campaign refusal empties quantity and price through the loop's own consequence.
  EXPECT_EQ(regra("PrecoFifo").aoRecusar, AoRecusar::EsvaziaQuantidadeValor);
}

// The row read from a dataset: a number written as read is no change; what the rules write goes
// back to the dataset in the order written, and only once.
TEST(RegrasGravacaoItem, TheRowGoesBackToTheDataset) {
  db::MemTable t;
  t.addField("QUANTIDADE", db::FieldType::Float);
  t.addField("TIPO_UNIDADE_MEDIDA", db::FieldType::String, 2);
  t.addField("SEQUENCIAL_TABELA_PRECO", db::FieldType::Float);
  t.open();
  t.append();
  t.fieldByName("QUANTIDADE").setAsFloat(5);
  t.fieldByName("TIPO_UNIDADE_MEDIDA").setAsString("KG");
  t.fieldByName("SEQUENCIAL_TABELA_PRECO").setAsFloat(1);
  // Posting and then editing again gives the row a stored state to compare with, so the write that
  // follows is an edit of a saved record and not part of the insert.
  t.post();
  t.edit();
  // Writes the same number through another type, integer over float. Comparing must go by value,
  // or reopening and saving an item would count as a change.
  t.fieldByName("QUANTIDADE").setAsInteger(5);
  // Taken while the edit is pending, so the row picks up both the stored values and the current
  // ones.
  LinhaItem l = LinhaItem::de(t);
  EXPECT_FALSE(l.mudou("QUANTIDADE"));
  // A column the dataset does not have counts as unchanged and raises no error, so rules can ask
  // about optional columns.
  EXPECT_FALSE(l.mudou("NAO_EXISTE"));
  l.set("TIPO_UNIDADE_MEDIDA", db::Value("P"));
  // Stored as 1 above and now set to null, to show that emptying a column is a write like any
  // other.
  l.set("SEQUENCIAL_TABELA_PRECO", db::Value());
  EXPECT_TRUE(l.mudou("TIPO_UNIDADE_MEDIDA"));
  // The dataset is still in edit from above, so the values go into the open record. Nothing is
  // posted here.
  l.entregaA(t);
  EXPECT_EQ(t.fieldByName("TIPO_UNIDADE_MEDIDA").asString(), "P");
  EXPECT_TRUE(t.fieldByName("SEQUENCIAL_TABELA_PRECO").isNull());
  // Delivery must clear the list of writes. The last lines depend on it.
  EXPECT_TRUE(l.escritas.empty());
  // Changes the dataset behind the row's back, while the row itself still holds P. If the earlier
  // write were still listed, the second delivery would put P back over this U.
  t.fieldByName("TIPO_UNIDADE_MEDIDA").setAsString("U");
  l.entregaA(t);  // nothing new: the dataset keeps its own change
  EXPECT_EQ(t.fieldByName("TIPO_UNIDADE_MEDIDA").asString(), "U");
}

}  // namespace
