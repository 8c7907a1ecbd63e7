// Item rules as tables: rounding, floors and caps, proposed price, totals, averages,
// shipped floor, may-the-order-be-saved and the item buttons after a scroll.
#include <gtest/gtest.h>

#include "orderitems/RegrasItem.h"

using namespace varno::orderitems;

TEST(Arredondamento, MeiosParaOParECortesNaFormaDecimal) {
  struct Caso { int casas; double valor, arredondado, truncado; };
  const Caso casos[] = {
      {2, 0.125, 0.12, 0.12}, {2, 0.375, 0.38, 0.37}, {4, 12.3456, 12.3456, 12.3456},
      {4, 10.12349, 10.1235, 10.1234}, {4, 1.00005, 1.0, 1.0}, {2, -2.345, -2.34, -2.34}, {2, 1.005, 1.0, 1.0},
  };
  for (const auto& c : casos) {
    EXPECT_DOUBLE_EQ(ArredondaValor(c.casas, c.valor), c.arredondado) << c.valor;
    EXPECT_DOUBLE_EQ(TruncaValor(c.casas, c.valor), c.truncado) << c.valor;
  }
}

namespace {
// All four prices hold the same value, so a test that raises or clears one of them knows which one
// moved the floor. The weight of 7 is a marker that the floor test expects back unchanged in the
// result.
LinhaPreco linhaBase(double tabela) {
  LinhaPreco p;
  p.VENDA_LIBERADA = 1;
  p.TABELA_PRECO_BASE = 9;
  p.SEQUENCIAL_PRODUTO_BASE = 31;
  p.PRECO_BASE = tabela;
  p.PRECO_TABELA = tabela;
  p.PRECO_MINIMO = tabela;
  p.PRECO_MINIMO_TABELA = tabela;
  p.PESO_MINIMO_NEGOCIADO = 7;
  return p;
}
// The product code is set because the missing-base-product message quotes it.
EntradaPiso entrada(double vu) {
  EntradaPiso e;
  e.usaTabelaPreco = true;
  e.valorUnitario = vu;
  e.codigoProduto = "1001";
  return e;
}
}  // namespace

TEST(PisoPreco, TabelaComBaseRecusaAbaixoEAceitaIgual) {
  struct Caso { double vu, tabela; const char* mensagem; };
  const Caso casos[] = {
      {10.12349, 10.1235, "Valor unitário não pode ser menor que 10,1235 !"},
      {10.1235, 10.1235, nullptr},
      {12.3456, 12.3456, nullptr},
      {12.34559, 12.3456, "Valor unitário não pode ser menor que 12,3456 !"},
      {20, 10.1235, nullptr},
  };
  for (const auto& c : casos) {
    const auto r = VerificaPisoPreco(entrada(c.vu), linhaBase(c.tabela));
    if (c.mensagem) {
      // ASSERT, not EXPECT, because the next lines dereference the refusal. A failure here leaves
      // the whole test, so later rows are not run.
      ASSERT_TRUE(r.recusa) << c.vu;
      EXPECT_EQ(r.recusa->mensagem, QString::fromUtf8(c.mensagem));
      EXPECT_EQ(r.recusa->foco, CampoItem::ValorUnitario);
      EXPECT_FALSE(r.validaMaximo);
    } else {
      // The streamed dereference is evaluated only when the expectation fails, which is exactly
      // when a refusal exists to be read.
      EXPECT_FALSE(r.recusa) << c.vu << " " << r.recusa->mensagem.toStdString();
      EXPECT_TRUE(r.validaMaximo);
      EXPECT_EQ(r.valorUnitarioTabela, c.tabela);
      EXPECT_EQ(r.pesoMinimoNegociado, 7);
    }
  }
}

// The same price lines are changed step by step, so each check depends on the assignments before
// it. Inserting or reordering a step changes what the later ones prove.
TEST(PisoPreco, OutrosCaminhos) {
  // promotion above the price, a release, no base product, without base table, agreement, below-table parameter
  auto p = linhaBase(10);
  // The promotion of 11 lies above the table price of 10 and still becomes the floor, so the floor
  // is not simply the lowest price on the line.
  p.PRECO_PROMOCAO = 11;
  EXPECT_EQ(VerificaPisoPreco(entrada(9), p).recusa->mensagem, "Valor unitário não pode ser menor que 11,0000 !");
  // A released price replaces the promotion as the floor even though it is lower. It is cut to
  // four places, not rounded: 8.99999 counts as 8.9999, as the message further down shows, so 9
  // passes and 8.9 does not.
  p.PRECO_LIBERADO = 8.99999;
  EXPECT_FALSE(VerificaPisoPreco(entrada(9), p).recusa);
  EXPECT_EQ(VerificaPisoPreco(entrada(8.9), p).recusa->mensagem, "Valor unitário não pode ser menor que 8,9999 !");
  // The price of 9 passed a moment ago with the same release. Losing the base product refuses it
  // anyway, and the focus goes to the product field instead of the price.
  p.SEQUENCIAL_PRODUTO_BASE.reset();
  p.NUMERO_TABELA_BASE = 77;
  auto r = VerificaPisoPreco(entrada(9), p);
  EXPECT_EQ(r.recusa->mensagem, "O Produto 1001 não está informado na Tabela Base 77 .Verifique!");
  EXPECT_EQ(r.recusa->foco, CampoItem::Produto);

  // With no base table set, the floor comes from PRECO_MINIMO: 4.99 is refused and exactly 5
  // passes.
  LinhaPreco semBase;
  semBase.PRECO_MINIMO = 5;
  EXPECT_TRUE(VerificaPisoPreco(entrada(4.99), semBase).recusa);
  EXPECT_FALSE(VerificaPisoPreco(entrada(5), semBase).recusa);
  auto fifo = entrada(1);
  // A FIFO campaign id turns this floor off, so 1 passes against a minimum of 5. The campaign's
  // own floor is tested separately with VerificaPrecoFifo.
  fifo.idCampanhaFifo = 3;
  EXPECT_FALSE(VerificaPisoPreco(fifo, semBase).recusa);

  auto acordo = entrada(5);
  // With this condition set, the agreement price of 6 takes over from the minimum of 5, so a price
  // of 5, accepted above, is now refused.
  acordo.condicaoDescontoAcrescer = 1;
  semBase.PRECO_ACORDO = 6;
  EXPECT_EQ(VerificaPisoPreco(acordo, semBase).recusa->mensagem, "Valor unitário não pode ser menor que 6,0000 !");
  acordo.usaTabelaPreco = false;
  acordo.valorUnitario = 6;
  EXPECT_TRUE(VerificaPisoPreco(acordo, semBase).validaMaximo);

  auto abaixo = entrada(1);
  // This parameter lets a price of 1 through although the minimum is 5. The result then carries
  // PRECO_MINIMO_TABELA as the table value and leaves validaMaximo false, unlike the other
  // accepted prices checked for it.
  abaixo.itemPedidoAbaixoTabela = 1;
  semBase.PRECO_MINIMO_TABELA = 4;
  r = VerificaPisoPreco(abaixo, semBase);
  EXPECT_FALSE(r.recusa);
  EXPECT_FALSE(r.validaMaximo);
  EXPECT_EQ(r.valorUnitarioTabela, 4);

  auto semTabela = entrada(1);
  // Without a price table the minimum of 5 is not applied, so 1 passes.
  semTabela.usaTabelaPreco = false;
  EXPECT_FALSE(VerificaPisoPreco(semTabela, semBase).recusa);
}

// Only a price strictly below the campaign's is refused. A zero second argument or a zero campaign
// price turns the check off, which is why a price of 1 passes in the last two calls.
TEST(PrecoFifo, NaoAbaixoDaCampanha) {
  auto r = VerificaPrecoFifo(1001, 5, 9.9999, 10);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->mensagem, "Valor unitário não pode ser menor que o valor cadastrado na Campanha Fifo (R$ 10,0000 ) !");
  EXPECT_EQ(r->tipo, varno::ui::MsgKind::Warning);
  EXPECT_EQ(r->foco, CampoItem::Volta);
  EXPECT_FALSE(VerificaPrecoFifo(1001, 5, 10, 10));
  EXPECT_FALSE(VerificaPrecoFifo(1001, 0, 1, 10));
  EXPECT_FALSE(VerificaPrecoFifo(1001, 5, 1, 0));
}

// A released price replaces the maximum, both when it admits 12 and when it refuses it with 11 as
// the quoted limit. Approval turns the refusal into a notice under METODO_O but not under
// METODO_J. A campaign or a zero price skips the check, and 10.00004 passes against 10 because the
// excess vanishes at four places.
TEST(PrecoMaximo, LiberacaoAprovacaoERecusa) {
  struct Caso { double vu, liberado, maximo, campanha; bool aprovacao; const char* calculo; const char* recusa; const char* aviso; };
  const Caso casos[] = {
      {12, 12, 10, 0, false, "", nullptr, nullptr},
      {12, 11, 10, 0, false, "", "O valor máximo permitido é de R$ 11,0000", nullptr},
      {12, 0, 10, 0, true, "METODO_O", nullptr, "O valor máximo permitido é de R$ 10,0000. O Pedido será enviado para Aprovação!"},
      {12, 0, 10, 0, true, "METODO_J", "O valor máximo permitido é de R$ 10,0000", nullptr},
      {1234.5, 0, 1000, 0, false, "", "O valor máximo permitido é de R$ 1.000,0000", nullptr},
      {12, 0, 10, 4, false, "", nullptr, nullptr},
      {0, 0, 10, 0, false, "", nullptr, nullptr},
      {10.00004, 0, 10, 0, false, "", nullptr, nullptr},
  };
  for (const auto& c : casos) {
    const auto r = validaValorMaximoItem(c.vu, c.liberado, c.maximo, c.campanha, c.aprovacao, c.calculo);
    if (c.recusa) {
      ASSERT_TRUE(r.recusa) << c.vu;
      EXPECT_EQ(r.recusa->mensagem, QString::fromUtf8(c.recusa));
    } else {
      EXPECT_FALSE(r.recusa) << c.vu;
    }
    // Qt treats a null and an empty QString as equal, so this checks that there is no notice text,
    // not which of the two is returned.
    EXPECT_EQ(r.aviso, c.aviso ? QString::fromUtf8(c.aviso) : QString());
  }
}

// Zero means the price is absent, and the first one present wins: released, agreement, promotion,
// minimum, table. The label appears only for the first three and quotes PRECO_MINIMO (9), not
// PRECO_TABELA (8). The last row shows the proposal rounded to four places.
TEST(PrecoProposto, Precedencia) {
  struct Caso { double liberado, acordo, promocao, minimo, tabela, preco; const char* rotulo; };
  const Caso casos[] = {
      {12, 11, 10, 9, 8, 12, "(*Preço Liberado*) - Valor Tabela: 9,0000"},
      {0, 11, 10, 9, 8, 11, "(*Acordo Comercial sobre Preço Tabela*) - Valor Tabela: 9,0000"},
      {0, 0, 10, 9, 8, 10, "(*Preço Promocional*) - Valor Tabela: 9,0000"},
      {0, 0, 0, 9, 8, 9, ""},
      {0, 0, 0, 0, 1234.56789, 1234.5679, ""},
  };
  for (const auto& c : casos) {
    LinhaPreco p;
    p.PRECO_LIBERADO = c.liberado;
    p.PRECO_ACORDO = c.acordo;
    p.PRECO_PROMOCAO = c.promocao;
    p.PRECO_MINIMO = c.minimo;
    p.PRECO_TABELA = c.tabela;
    const auto r = PropoePreco(p);
    EXPECT_DOUBLE_EQ(r.preco, c.preco);
    EXPECT_EQ(r.descricao, QString::fromUtf8(c.rotulo));
  }
}

// The billed quantity is chosen first, then multiplied by the unit price, reduced by the
// percentage discount and rounded to cents. 10.25 less 10% is 9.225, a tie that goes to the even
// 9.22. Three times 1.005 is 3.015 and gives 3.02; rounding the unit price to cents beforehand
// would give 3.00. Foreign currency skips the cent rounding.
TEST(ValorTotal, ShippedQuantitiesAverageWeightDiscountAndHalfCents) {
  struct Caso {
    const char* nome;
    double expedido;
    const char* tipo;
    double peso, unitario, expedidas, quantidade, medio;
    bool kg;
    double desconto;
    bool estrangeira;
    double total;
  };
  const Caso casos[] = {
      {"kilos", 0, "P", 0, 2.5, 0, 10, 0, true, 10, false, 22.5},
      {"units of a kilogram product: units x average weight", 0, "U", 0, 10, 0, 3, 1.5, true, 0, false, 45},
      {"units shown as UN", 0, "UN", 0, 10, 0, 3, 1.5, true, 0, false, 45},
      {"units of a box product", 0, "U", 0, 10, 0, 3, 1.5, false, 0, false, 30},
      {"half cent to even, down", 0, "P", 0, 20.25, 0, 0.5, 0, true, 0, false, 10.12},
      {"half cent to even, up", 0, "P", 0, 0.375, 0, 1, 0, true, 0, false, 0.38},
      {"1.005 is 1.005, not its binary neighbour", 0, "P", 0, 1.005, 0, 3, 0, true, 0, false, 3.02},
      {"foreign currency keeps its decimals", 0, "P", 0, 0.125, 0, 1, 0, true, 0, true, 0.125},
      {"discount", 0, "P", 0, 20, 0, 10, 0, true, 10, false, 180},
      {"discount to the half cent", 0, "P", 0, 10.25, 0, 1, 0, true, 10, false, 9.22},
      {"shipped units of a kilogram product: the weighed kilos", 1, "U", 12.5, 10, 3, 3, 1.5, true, 0, false, 125},
      {"shipped, not weighed: units x average weight", 1, "U", 0, 10, 3, 3, 1.5, true, 0, false, 45},
      {"shipped units: the shipped ones", 1, "U", 0, 10, 4, 3, 0, false, 0, false, 40},
      {"shipped units, none counted: the ordered ones", 1, "U", 0, 10, 0, 3, 0, false, 0, false, 30},
      {"shipped kilos: the weighed ones", 1, "P", 9.75, 10, 0, 10, 0, true, 0, false, 97.5},
  };
  for (const auto& c : casos) {
    // Adds the case name to any failure message, since the totals alone do not identify the row.
    SCOPED_TRACE(c.nome);
    EntradaValorItem e;
    e.expedido = c.expedido;
    e.tipoUnidade = QString::fromLatin1(c.tipo);
    e.quantidadePeso = c.peso;
    e.valorUnitario = c.unitario;
    e.quantidadeExpedido = c.expedidas;
    e.quantidade = c.quantidade;
    e.pesoMedio = c.medio;
    e.kg = c.kg;
    e.desconto = c.desconto;
    e.moedaEstrangeira = c.estrangeira;
    EXPECT_DOUBLE_EQ(ValorItem(e), c.total);
  }
}

// For weight items the count is quantity over average weight, with a started unit counted whole:
// 25 / 10 gives 3 and 4 / 10 gives 1. A zero average gives 0 instead of dividing. Once shipped, a
// unit item's average is shipped weight over shipped units, 30 / 4 = 7.5, while a weight item
// shows the shipped units themselves.
TEST(Media, UnidadesEPeso) {
  struct Caso { const char* tipo; const char* un; double exp, pesoExp, unExp, medio, qtd; double xPeso; int mq; const char* desc; const char* texto; };
  const Caso casos[] = {
      {"P", "KG", 0, 0, 0, 10, 25, 10, 3, "Unidade Média :", "3"},
      {"P", "KG", 0, 0, 0, 10, 4, 10, 1, "Unidade Média :", "1"},
      {"P", "KG", 0, 0, 0, 0, 25, 0, 0, "Unidade Média :", "0"},
      {"U", "KG", 0, 0, 0, 1.5, 3, 1.5, 0, "Peso Médio :", "1,500"},
      {"U", "CX", 0, 0, 0, 1.5, 3, 1.5, 0, "Peso Médio :", "0,000"},
      {"U", "KG", 1, 30, 4, 1.5, 4, 7.5, 0, "Peso Médio :", "7,500"},
      {"P", "KG", 1, 30, 4, 1.5, 30, 30, 4, "Unidade Média :", "4"},
  };
  for (const auto& c : casos) {
    EntradaMedia e;
    e.tipoUnidade = c.tipo;
    e.codigoUnidadeMedida = c.un;
    e.expedidoItem = c.exp;
    e.pesoExpedido = c.pesoExp;
    e.unidadesExpedidas = c.unExp;
    e.pesoMedio = c.medio;
    e.quantidade = c.qtd;
    const auto m = CalculaMedia(e);
    EXPECT_DOUBLE_EQ(m.xPeso, c.xPeso) << c.tipo << c.qtd;
    EXPECT_EQ(m.MediaQuantidade, c.mq) << c.tipo << c.qtd;
    EXPECT_EQ(m.lbDescMedia, QString::fromUtf8(c.desc));
    EXPECT_EQ(m.lbMedia, QString::fromUtf8(c.texto));
  }
  // For a reserved item the net weight serves as the average, and MediaPeso multiplies it by the
  // quantity: 2 x 5 = 10.
  EntradaMedia r;
  r.tipoUnidade = "U";
  r.codigoUnidadeMedida = "KG";
  r.reservado = true;
  r.pesoLiquido = 2;
  r.quantidade = 5;
  const auto m = CalculaMedia(r);
  EXPECT_DOUBLE_EQ(m.xPeso, 2);
  EXPECT_DOUBLE_EQ(m.MediaPeso, 10);
  // The text is read in Brazilian format, with a dot for grouping and a comma for decimals. Text
  // that is no number gives an empty result, not zero.
  EXPECT_EQ(NumeroMedia("1.234,500"), 1234.5);
  EXPECT_FALSE(NumeroMedia("abc"));
}

// A quantity equal to the shipped one is allowed, only a smaller one is refused. The rule is
// skipped for origin BO and when nothing has shipped.
TEST(Expedicao, PisoDoExpedido) {
  EXPECT_EQ(VerificaExpedicao(5, "CA", 4),
            QString::fromUtf8("Este Item está Expedido. Somente quantidades maiores do que a expedida (5,000) serão aceitas."));
  EXPECT_FALSE(VerificaExpedicao(5, "CA", 5));
  EXPECT_FALSE(VerificaExpedicao(5, "BO", 1));
  EXPECT_FALSE(VerificaExpedicao(0, "CA", 0));
}

// The first row is an editable order, and most others change one field of it to show that the
// field alone blocks saving. Two rows give permission back: a re-invoiced order is editable with
// origin BO though not with CA, and a cancelled one is editable when it has distributed orders.
TEST(AlterarPedido, TabelaVerdade) {
  struct Caso { bool derivado; double fechado; const char* sit; const char* cond; const char* origem; double refat; bool distrib; bool lacreVazio; bool esperado; };
  const Caso casos[] = {
      {false, 0, "Pendente", "", "CA", 0, false, true, true},
      {false, 0, "Pendente", "", "CA", 0, false, false, false},
      {false, 0, "Pendente", "", "CO", 0, false, true, false},
      {false, 0, "Pendente", "", "BO", 1, false, true, true},
      {true, 0, "Pendente", "", "CA", 0, false, true, false},
      {false, 1, "Pendente", "", "CA", 0, false, true, false},
      {false, 0, "Faturado", "", "CA", 0, false, true, false},
      {false, 0, "Pendente", "", "CA", 1, false, true, false},
      {false, 0, "Pendente", "FATURADO", "CA", 0, false, true, false},
      {false, 0, "Pendente", "CANCELADO", "CA", 0, false, true, false},
      {false, 0, "Pendente", "CANCELADO", "CA", 0, true, true, true},
  };
  for (const auto& c : casos) {
    EstadoPedido p;
    p.derivado = c.derivado;
    p.fechado = c.fechado;
    p.situacaoPed = c.sit;
    p.condicaoPedido = c.cond;
    p.origem = c.origem;
    p.pedidoRefaturado = c.refat;
    p.possuiPedidosDistribuidos = c.distrib;
    p.lacreVazio = c.lacreVazio;
    EXPECT_EQ(alterarPedido(p), c.esperado) << c.origem << " " << c.cond << " " << c.sit;
  }
}

// One input is carried through all the steps, so a value stays in force until it is reset. Several
// steps rely on that to show which rule wins when two apply.
TEST(BotoesAposRolagem, Decisoes) {
  const auto todos = [] {
    EstadoBotoesItens s;
    s.adiciona = s.altera = s.exclui = s.listaCortes = s.cortar = s.liberarPreco = s.composicao = s.adicionaItens = true;
    s.grid = true;
    return s;
  };
  EntradaBotoes e;
  e.pedido.origem = "CA";
  // empty open order: panel and grid enabled
  EXPECT_EQ(BotoesAposRolagem(e), todos());
  // closed
  e.pedido.fechado = 1;
  EstadoBotoesItens fechado;
  fechado.adiciona = fechado.exclui = false;
  fechado.altera = true;
  fechado.listaCortes = fechado.cortar = false;
  fechado.grid = false;
  EXPECT_EQ(BotoesAposRolagem(e), fechado);
  e.pedido.fechado = 0;
  e.pedido.derivado = true;
  EXPECT_EQ(BotoesAposRolagem(e), fechado);
  e.pedido.derivado = false;
  // METODO_C changes nothing
  e.calculoFaturamento = "METODO_C";
  // A default-constructed state stands for no change, so fields left unassigned in the expected
  // states below are ones the rule does not decide.
  EXPECT_EQ(BotoesAposRolagem(e), EstadoBotoesItens{});
  e.calculoFaturamento = "";
  // shipped item
  e.expedidoItem = 2;
  EstadoBotoesItens expedido;
  expedido.altera = true;
  expedido.exclui = false;
  expedido.listaCortes = expedido.cortar = false;
  EXPECT_EQ(BotoesAposRolagem(e), expedido);
  // invoiced condition
  e.pedido.condicaoPedido = "FATURADO";
  EstadoBotoesItens faturado;
  faturado.adiciona = faturado.exclui = faturado.listaCortes = faturado.cortar = false;
  faturado.grid = false;
  EXPECT_EQ(BotoesAposRolagem(e), faturado);
  e.pedido.condicaoPedido = "";
  // re-invoicing origin
  e.pedido.origem = "BO";
  // The shipped quantity is still 2, but deletion is allowed, so this origin also takes precedence
  // over the shipped-item rule.
  EstadoBotoesItens bo;
  bo.adiciona = false;
  bo.altera = bo.exclui = true;
  bo.listaCortes = bo.cortar = false;
  bo.grid = true;
  EXPECT_EQ(BotoesAposRolagem(e), bo);
  // billing 'R': sealed manifest of a CA order with no manual items
  e.formaFaturamento = "R";
  e.pedido.origem = "CA";
  e.pedido.lacreVazio = false;
  EstadoBotoesItens lacrado;
  lacrado.altera = true;
  // Under the earlier billing form the same shipped item had both cut buttons off; here they are
  // on.
  lacrado.listaCortes = lacrado.cortar = true;
  EXPECT_EQ(BotoesAposRolagem(e), lacrado);
  // The seal is still not empty, but this boarding mode lifts its effect: adding becomes possible,
  // while the shipped item still cannot be deleted.
  e.pedido.modoEmbarque = 1;
  EstadoBotoesItens aberto;
  aberto.adiciona = aberto.altera = true;
  aberto.exclui = false;
  aberto.grid = false;
  aberto.listaCortes = aberto.cortar = false;
  EXPECT_EQ(BotoesAposRolagem(e), aberto);
  // With nothing shipped every button returns, even though the seal remains non-empty.
  e.expedidoItem = 0;
  EXPECT_EQ(BotoesAposRolagem(e), todos());
  // mix order: Calcular follows the item rows
  e.mix = true;
  e.itensVazio = false;
  EXPECT_EQ(BotoesAposRolagem(e).calcular, true);
  e.itensVazio = true;
  EXPECT_EQ(BotoesAposRolagem(e).calcular, false);
}

// The used amount is rounded to a whole number before subtracting, so 80.4 leaves 20, and an
// overrun of 120 gives 0 rather than a negative rest. QuantidadeMix returns the larger of its two
// arguments.
TEST(Mix, RestanteEQuantidade) {
  EXPECT_DOUBLE_EQ(RestanteMix(100, 80.4), 20);
  EXPECT_DOUBLE_EQ(RestanteMix(100, 120), 0);
  EXPECT_DOUBLE_EQ(RestanteMix(100, 80.5), 20);  // 80.5 goes to the even 80
  EXPECT_DOUBLE_EQ(QuantidadeMix(10, 100), 100);
  EXPECT_DOUBLE_EQ(QuantidadeMix(150, 100), 150);
}

TEST(Cabecalho, TravaEComissao) {
  EXPECT_EQ(TravaCabecalhoItens(true, "", false, ""), (TravaCabecalho{false, false, false}));
  EXPECT_EQ(TravaCabecalhoItens(false, "", false, ""), (TravaCabecalho{true, true, true}));
  // Here only the last argument differs from the next call, and it decides just the third flag:
  // "V" clears it and "G" keeps it.
  EXPECT_EQ(TravaCabecalhoItens(false, "E", true, "V"), (TravaCabecalho{true, true, false}));
  EXPECT_EQ(TravaCabecalhoItens(false, "E", true, "G"), (TravaCabecalho{true, true, true}));
  // Each value is compared with a current rate of 5. With permite at 0 nothing is checked;
  // otherwise modo 0 forbids lowering, 1 forbids raising and 2 allows both.
  struct Caso {
    double permite, modo, valor;
    const char* recusa;  // null: allowed
  } casos[] = {{0, 0, 1, nullptr}, {1, 0, 4, "Usuário não possui permissão para reduzir o percentual de comissão!"},
               {1, 0, 6, nullptr}, {1, 1, 6, "Usuário não possui permissão para aumentar o percentual de comissão!"},
               {1, 1, 4, nullptr}, {1, 2, 1, nullptr}};
  for (const auto& c : casos) {
    const auto r = PermissaoComissao(c.permite, c.modo, c.valor, 5);
    // Must stop on a mismatch: past this point a refusal in r guarantees that c.recusa is not null
    // when it is converted.
    ASSERT_EQ(r.has_value(), c.recusa != nullptr) << c.permite << " " << c.modo << " " << c.valor;
    if (!r) continue;
    EXPECT_EQ(r->mensagem, QString::fromUtf8(c.recusa));
    EXPECT_EQ(r->tipo, varno::ui::MsgKind::Information);
  }
}

TEST(Grade, CorDaCelula) {
  using F = CorCelula::Fonte;
  EXPECT_EQ(CorCelulaItem("CANCELADO", 1, 0, false, false, false, "", "").fonte, F::Vermelha);
  EXPECT_EQ(CorCelulaItem("", 0, 3, false, false, false, "", "").fonte, F::Verde);
  EXPECT_EQ(CorCelulaItem("", 1, 0, false, false, false, "", "").fonte, F::Preta);
  EXPECT_EQ(CorCelulaItem("", 1, 0, true, false, false, "", ""), (CorCelula{F::Branca, true, false}));
  // Prices arrive as formatted text but must be compared as numbers: as plain text "9,9999" would
  // sort after "10,0000" and "1.234,5000" before it, reversing both results.
  EXPECT_EQ(CorCelulaItem("", 1, 0, false, true, false, "9,9999", "10,0000"), (CorCelula{F::Vermelha, false, true}));
  EXPECT_EQ(CorCelulaItem("", 1, 0, false, true, false, "1.234,5000", "10,0000").mostraMensagem, false);
  EXPECT_EQ(CorCelulaItem("", 1, 0, false, true, true, "9", "10").mostraMensagem, false) << "while editing";
  EXPECT_EQ(CorCelulaItem("", 1, 0, false, true, false, "abc", "10").fonte, F::Preta) << "not a number: unchanged";
  // With the fifth argument false, the price comparison is skipped even though 9 is below 10.
  EXPECT_EQ(CorCelulaItem("", 1, 0, false, false, false, "9", "10").mostraMensagem, false);
}
