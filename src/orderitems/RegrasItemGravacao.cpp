// The item save's rule book: the row's facts, the loaders, the rules and steps, and their loop.
#include "orderitems/RegrasItemGravacao.h"

#include <stdexcept>

#include "common/RotinasBanco.h"
#include "orderitems/ItensPedido.h"
#include "orderitems/RegrasItemGravacao_Sql.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Format.h"
#include "platform/db/Query.h"

namespace varno::orderitems {

// ------------------------------------------------------------------ the row

LinhaItem LinhaItem::de(const db::Dataset& d) {
  LinhaItem l;
  for (const db::Field* f : d.fields()) {
    l.atual[f->fieldName()] = f->value();
    l.antigo[f->fieldName()] = f->oldValue();
  }
  return l;
}

void LinhaItem::entregaA(db::Dataset& d) {
  for (const std::string& coluna : escritas) d.fieldByName(coluna).setValue(v(coluna));
  escritas.clear();
}

db::Value LinhaItem::v(const std::string& coluna) const {
  const auto it = atual.find(coluna);
  return it == atual.end() ? db::Value() : it->second;
}
double LinhaItem::f(const std::string& coluna) const {
  const db::Value x = v(coluna);
  return x.isNull() ? 0 : x.asFloat();
}
std::string LinhaItem::s(const std::string& coluna) const { return v(coluna).asString(); }
bool LinhaItem::mudou(const std::string& coluna) const {
  const auto it = antigo.find(coluna);
  return !(v(coluna) == (it == antigo.end() ? db::Value() : it->second));
}
void LinhaItem::set(const std::string& coluna, const db::Value& valor) {
  atual[coluna] = valor;
  escritas.push_back(coluna);
}

double AcrescimoPedido(const FatosItem& f) {
  const double total = f.item.f("VALOR_TOTAL");
  const auto lido = f.item.antigo.find("VALOR_TOTAL");
  const double antes = f.inserindo || lido == f.item.antigo.end() || lido->second.isNull() ? 0 : lido->second.asFloat();
  return ArredondaValor(2, total - antes);
}

namespace {

using ui::MsgKind;
using V = std::optional<RecusaItem>;
const V passa = std::nullopt;

RecusaItem recusa(MsgKind tipo, const QString& mensagem, CampoItem foco = CampoItem::Volta) {
  return RecusaItem::de(tipo, mensagem, foco);
}
RecusaItem aviso(const QString& mensagem, CampoItem foco = CampoItem::Volta) {
  return recusa(MsgKind::Warning, mensagem, foco);
}
// The credit limits' box.
RecusaItem advertencia(const QString& mensagem) {
  RecusaItem r = aviso(mensagem);
  r.titulo = QStringLiteral(".:: Advertência ::.");
  return r;
}

QString qs(const std::string& s) { return QString::fromStdString(s); }
QString configuracao(const char* coluna) { return qs(common::RetornaConfiguracao(coluna).asString()); }
// A product code read as a number (0 when it is not one).
double numeroOuZero(const std::string& texto) {
  double d = 0;
  return db::parseFloatText(texto, d) ? d : 0;
}

const LinhaItem& I(const FatosItem& f) { return f.item; }
const LinhaItem& P(const FatosItem& f) { return f.pedido; }
bool editando(const FatosItem& f) { return !f.inserindo; }
bool comTela(const FatosItem& f) { return f.tela.has_value(); }
bool refaturamento(const FatosItem& f) { return f.origem == QLatin1String("BO"); }
bool emUnidades(const FatosItem& f) {
  const std::string tipo = I(f).s("TIPO_UNIDADE_MEDIDA");
  return tipo == "U" || tipo == "UN";
}
QString unidadeFaturamento(const FatosItem& f) { return qs(I(f).s("UNIDADE_MEDIDA_FATURAMENTO")).trimmed(); }
// The campaign price below which the item may not be sold, and to which a lower price is raised.
double precoFifo(const FatosItem& f) {
  return numeroOuZero(I(f).s("CODIGO_PRODUTO")) > 0 && I(f).f("ID_CAMPANHA_FIFO") > 0 ? f.preco.PRECO_FIFO : 0;
}
bool limitesDoCliente(const FatosItem& f) { return f.inserindo || AcrescimoPedido(f) > 0; }

EntradaPiso entradaPiso(const FatosItem& f) {
  EntradaPiso e;
  e.itemPedidoAbaixoTabela = f.parametros.itemPedidoAbaixoTabela;
  e.condicaoDescontoAcrescer = P(f).f("CONDICAO_DESCONTO_ACRESCER");
  e.usaTabelaPreco = f.usaTabelaPreco;
  e.idCampanhaFifo = I(f).f("ID_CAMPANHA_FIFO");
  e.valorUnitario = I(f).f("VALOR_UNITARIO");
  e.codigoProduto = qs(I(f).s("CODIGO_PRODUTO"));
  return e;
}
PisoPreco piso(const FatosItem& f) { return VerificaPisoPreco(entradaPiso(f), f.preco); }
TetoPreco teto(const FatosItem& f) {
  return validaValorMaximoItem(I(f).f("VALOR_UNITARIO"), f.preco.PRECO_LIBERADO, f.preco.PRECO_MAXIMO,
                               I(f).f("ID_CAMPANHA_FIFO"), f.necessitaAprovacao, f.calculoFaturamento);
}

// The columns a change of which touches what the grouping program distributed.
bool mudouAgrupamento(const FatosItem& f) {
  for (const char* c : {"SEQUENCIAL_PRODUTO_FATURAMENTO", "UNIDADE_MEDIDA_FATURAMENTO", "QUANTIDADE_FATURAMENTO",
                        "VALOR_UNITARIO_FATURAMENTO", "SEQUENCIAL_PRODUTO", "QUANTIDADE"})
    if (I(f).mudou(c)) return true;
  return I(f).mudou("VALOR_UNITARIO") && f.tela && f.tela->vVisualizaCriterioFat == 1;
}

// ------------------------------------------------------------------ loaders

ItensPedido& itens(const FatosItem& f) {
  if (!f.itens) throw std::logic_error("the item rules read nothing without the item dataset");
  return *f.itens;
}
EditorItens& editor(const FatosItem& f) { return itens(f).editor(); }
TelaItem& tela(const FatosItem& f) { return *itens(f).tela; }

void carregaItensGravados(FatosItem& f) {
  f.itensGravados = editor(f).QuantidadeItensPedido(P(f).f("SEQUENCIAL_PEDIDO"));
}
void carregaLeitura(FatosItem& f) {
  f.temLeitura =
      !db::scalar(sql::ItemTemLeitura, {{"SEQUENCIAL_ITEM_PEDIDO", I(f).v("SEQUENCIAL_ITEM_PEDIDO")}}).isNull();
}
void carregaLinhaDoAgente(FatosItem& f) {
  f.linhaDoAgente = !db::scalar(sql::LinhaDoAgente, {{"codigo_representante", P(f).v("CODIGO_REPRESENTANTE")},
                                                     {"codigo_produto", db::Value(I(f).s("CODIGO_PRODUTO"))}})
                         .isNull();
}
void carregaProduto(FatosItem& f) {
  db::withQuery([&](db::Query& q) {
    q.sql().setText(sql::ProdutoDoCodigo);
    q.paramByName("cod").setValue(db::Value(I(f).s("CODIGO_PRODUTO")));
    q.open();
    f.sequencialProduto = q.isEmpty() ? db::Value() : q.fieldByName("SEQUENCIAL").value();
    f.pesoLiquido = q.fieldByName("PESO_LIQUIDO").asFloat();
    f.tipoMaterial = qs(q.fieldByName("TIPO_MATERIAL").asString());
  });
}

// A weight item is priced by the units the screen shows (lbMedia), anything else by its quantity;
// a mix order by the larger of the quantity and the forecast; an unchanged quantity keeps its factor.
void carregaQuantidadePreco(FatosItem& f) {
  if (f.mix) {
    f.quantidadePreco = QuantidadeMix(I(f).f("QUANTIDADE"), P(f).f("QUANTIDADE_PREVISTA"));
  } else if (f.inserindo || I(f).mudou("QUANTIDADE")) {
    double base = I(f).f("QUANTIDADE");
    if (QStringLiteral("KG,P").contains(qs(I(f).s("TIPO_UNIDADE_MEDIDA"))) && f.tela)
      base = NumeroMedia(f.tela->textoMedia).value_or(0);
    f.quantidadePreco = db::scalar(sql::CalculaFator, {{"sequencial_tabela_preco", f.tabela},
                                                       {"sequencial_produto", I(f).v("SEQUENCIAL_PRODUTO")},
                                                       {"quantidade", base}})
                            .asFloat();
  } else {
    f.quantidadePreco = I(f).f("QUANTIDADE_ITEM_FATOR");
  }
}

// The price row of the item; it stays on the price query for what reads it after the save.
void carregaPreco(FatosItem& f) {
  auto a = itens(f).argumentosPedido();
  a.SEQ_TABELA_PRECO = f.tabela;
  a.SEQ_PRODUTO = I(f).f("SEQUENCIAL_PRODUTO");
  a.SEQUENCIAL_LINHA = f.campos.sequencial_linha;
  a.QUANTIDADE_PREVISTA = f.quantidadePreco;
  a.SEQUENCIAL_ITEM_PEDIDO = I(f).f("SEQUENCIAL_ITEM_PEDIDO");
  a.ID_CAMPANHA_FIFO = I(f).f("ID_CAMPANHA_FIFO");
  itens(f).buscaPrecoTabela(a);
  f.preco = itens(f).linhaPreco();
}

// Price tables are asked only where the company and the order leave the floors to them.
void carregaUsoTabela(FatosItem& f) {
  f.usaTabelaPreco = f.parametros.itemPedidoAbaixoTabela == 0 && P(f).f("CONDICAO_DESCONTO_ACRESCER") != 1 &&
                     editor(f).ValidaTabelaPreco();
}
void carregaAprovacao(FatosItem& f) { f.necessitaAprovacao = editor(f).categoriaNecessitaAprovacao(); }
void carregaCalculoFaturamento(FatosItem& f) { f.calculoFaturamento = configuracao("CALCULO_FATURAMENTO"); }

void carregaComissaoComposta(FatosItem& f) {
  f.composicaoComissao =
      qs(db::scalar(sql::TipoComissao, {{"codigo_representante", P(f).v("CODIGO_REPRESENTANTE")}}).asString());
  if (f.composicaoComissao != QLatin1String("O")) return;
  f.valorTabelaPreco = configuracao("VALOR_UNITARIO_TABELA_PRECO");
  if (f.valorTabelaPreco != QLatin1String("T")) return;
  f.valorTabelaServidor =
      db::scalar(sql::ValorUnitarioTabela, {{"SEQUENCIAL_TABELA_PRECO", f.tabela},
                                            {"SEQUENCIAL_PRODUTO", I(f).v("SEQUENCIAL_PRODUTO")},
                                            {"SEQUENCIAL_LINHA", f.campos.sequencial_linha},
                                            {"SEQUENCIAL_CONDICAO_PAGAMENTO", P(f).v("SEQUENCIAL_CONDICAO_PAGAMENTO")},
                                            {"CODIGO_CLIENTE", P(f).v("CODIGO_CLIENTE")},
                                            {"SEQUENCIAL_REGIAO_VENDA", P(f).v("SEQUENCIAL_REGIAO_VENDA")}});
}

// The order's row is locked until the save ends, so two sessions adding to one order check their
// limits one after the other, each against the total the other left; a changed item is saved
// only while nobody else changed or deleted it since it was read.
void carregaTotalTravado(FatosItem& f) { f.totalGravado = itens(f).travaGravacao(editando(f)); }

void carregaLimiteCredito(FatosItem& f) {
  f.tipoLimite = editor(f).reabreCliente();
  f.ultrapassouCredito = editor(f).UltrapassouLimiteCredito(AcrescimoPedido(f), true);
}
void carregaLimiteDia(FatosItem& f) { f.ultrapassouDia = editor(f).UltrapassouLimiteDia(AcrescimoPedido(f)); }
void carregaLimitePedido(FatosItem& f) { f.ultrapassouPedido = editor(f).UltrapassouLimitePedido(AcrescimoPedido(f)); }

void carregaProdutoNaTabela(FatosItem& f) {
  f.naTabela = !db::scalar(sql::ProdutoNaTabela, {{"sequencial_produto", I(f).v("SEQUENCIAL_PRODUTO")},
                                                  {"sequencial_tabela_preco", f.tabela}})
                    .isNull();
}

void carregaExpedidoGravado(FatosItem& f) {
  f.expedidoGravado.reset();
  db::withQuery([&](db::Query& x) {
    x.sql().setText(sql::ExpedidoItem);
    x.paramByName("sequencial_item_pedido").setValue(I(f).v("SEQUENCIAL_ITEM_PEDIDO"));
    x.open();
    if (x.isEmpty() || x.fieldByName("tem_item_lote").asFloat() <= 0) return;
    f.expedidoGravado =
        FatosItem::Expedido{x.fieldByName("expedido").value(), x.fieldByName("quantidade_expedido").value(),
                            x.fieldByName("quantidade_peso").value()};
  });
}

void carregaProdutoFaturamento(FatosItem& f) {
  f.sequencialProdutoFaturamento =
      I(f).nulo("CODIGO_PRODUTO_FATURAMENTO")
          ? db::Value()
          : common::RetornaValorCampo("varno_ven.produto", "sequencial_produto", "codigo_produto", "",
                                      I(f).v("CODIGO_PRODUTO_FATURAMENTO"));
}

// The billing unit must be a conversion unit of the billing product, else of the item's product.
void carregaUnidadeFaturamento(FatosItem& f) {
  const QString codigoFat = qs(I(f).s("CODIGO_PRODUTO_FATURAMENTO")).trimmed();
  const QString produto = codigoFat.isEmpty() ? qs(I(f).s("CODIGO_PRODUTO")).trimmed() : codigoFat;
  f.unidadeFaturamentoConvertida =
      !db::scalar(sql::UnidadeFaturamento, {{"CODIGO_UNIDADE_FATURAMENTO", unidadeFaturamento(f).toStdString()},
                                            {"CODIGO_PRODUTO", produto.toStdString()}})
           .isNull();
}

// The screen asks for the right to change the commission and tells the user when it is missing.
void carregaPermissaoComissao(FatosItem& f) {
  f.comissaoPermitida = tela(f).ValidaPermissaoUsuario(I(f).f("COMISSAO"));
}

void carregaAgrupamento(FatosItem& f) {
  f.utilizaPedidoPlataforma = configuracao("UTILIZA_PEDIDO_PLATAFORMA");
  if (f.utilizaPedidoPlataforma != QLatin1String("1")) return;
  const db::Value chave = I(f).v("SEQUENCIAL_PEDIDO");
  if (P(f).f("PEDIDO_PLATAFORMA") == 1)
    f.agrupado = db::withQuery([&](db::Query& g) {
      g.sql().setText(sql::PedidoAgrupadoPlataforma);
      g.paramByName("SEQUENCIAL_PEDIDO").setValue(chave);
      g.open();
      return !g.isEmpty();
    });
  else
    f.agrupado = !db::scalar(sql::PedidoAgrupado, {{"SEQUENCIAL_PEDIDO", chave}}).isNull();
}

void carregaSituacaoGravada(FatosItem& f) {
  f.situacaoGravada =
      qs(db::scalar(sql::SituacaoPedido, {{"SEQUENCIAL_PEDIDO", I(f).v("SEQUENCIAL_PEDIDO")}}).asString());
}
bool refaturadoEmUnidades(const FatosItem& f) {
  const std::string tipo = I(f).s("TIPO_UNIDADE_MEDIDA");
  return tipo != "P" && tipo != "KG";
}
void carregaUnidadeDoProduto(FatosItem& f) {
  if (refaturadoEmUnidades(f))
    f.unidadeProduto = qs(db::scalar(sql::UnidadeDoProduto, {{"p", I(f).v("SEQUENCIAL_PRODUTO")}}).asString());
}
void carregaPesoBrutoRefaturado(FatosItem& f) {
  f.pesoBrutoRefaturado =
      db::scalar(sql::PesoBrutoRefaturado, {{"p_sequencial_produto", I(f).v("SEQUENCIAL_PRODUTO")},
                                            {"p_peso_refaturar", I(f).v("QUANTIDADE")},
                                            {"p_quantidade_refaturar", I(f).v("QUANTIDADE_EXPEDIDO")}})
          .asFloat();
}
void carregaItensDaNota(FatosItem& f) {
  f.itensDaNota = db::scalar(sql::ItensDaNota, {{"sequencial_pedido", I(f).v("SEQUENCIAL_PEDIDO")},
                                                {"sequencial_item_pedido", I(f).v("SEQUENCIAL_ITEM_PEDIDO")}})
                      .asFloat();
}

// ------------------------------------------------------------------ the table

const RegraGravacaoItem kRegras[] = {
    // The item follows its own price table, else the order's; the order's one is not stored on the item.
    {"TabelaDoItem", nullptr, nullptr, nullptr,
     [](FatosItem& f) {
       const double doPedido = P(f).f("SEQUENCIAL_TABELA_PRECO");
       if (I(f).nulo("SEQUENCIAL_TABELA_PRECO")) {
         f.tabela = doPedido;
         return;
       }
       f.tabela = I(f).f("SEQUENCIAL_TABELA_PRECO");
       if (f.tabela == doPedido) f.item.set("SEQUENCIAL_TABELA_PRECO", db::Value());
     },
     nullptr},
    // A table of the item's own must fit the order: the screen's check tells the user and stops the save.
    {"TabelaDoItemNaTela", [](const FatosItem& f) { return comTela(f) && !I(f).nulo("SEQUENCIAL_TABELA_PRECO"); },
     nullptr, nullptr, nullptr, [](FatosItem& f) { tela(f).validaTabelaPrecoItem(); }},
    // The average shown is read as a number with the decimal comma: its thousands points go.
    {"TextoMedia", comTela, nullptr, nullptr, [](FatosItem& f) { f.tela->textoMedia.remove('.'); },
     [](FatosItem& f) { tela(f).setTextoMedia(f.tela->textoMedia); }},
    // A new item, or a new value, asks for the customer's credit again.
    {"CreditoAtualizado", [](const FatosItem& f) { return f.inserindo || I(f).mudou("VALOR_TOTAL"); }, nullptr,
     nullptr, nullptr, [](FatosItem& f) { editor(f).vExecutouAtualizacaoLimiteCredCliente() = false; }},

    {"LimiteItens", [](const FatosItem& f) { return f.campos.limite_itens_pedido > 0 && f.inserindo; },
     carregaItensGravados,
     [](const FatosItem& f) -> V {
       if (f.itensGravados < f.campos.limite_itens_pedido) return passa;
       return aviso(QStringLiteral("Quantidade de itens maior que a quantidade permitida."));
     },
     nullptr, nullptr},

    {"ProdutoAnterior", [](const FatosItem& f) { return f.campos.old_sequencial_produto == 0; }, nullptr, nullptr,
     [](FatosItem& f) { f.campos.old_sequencial_produto = I(f).f("SEQUENCIAL_PRODUTO"); },
     [](FatosItem& f) { editor(f).campos().old_sequencial_produto = f.campos.old_sequencial_produto; }},

    // Once boxes were read the shipping mode stays until they are returned.
    {"FormaExpedicao", [](const FatosItem& f) { return editando(f) && I(f).mudou("MODO_EMBARQUE"); }, carregaLeitura,
     [](const FatosItem& f) -> V {
       if (!f.temLeitura) return passa;
       return recusa(MsgKind::Error, QStringLiteral("Existe Expedição efetuada para este item!\rFaça o estorno para "
                                                    "poder alterar a \"Forma de Expedição\"!"));
     },
     nullptr, nullptr, AoRecusar::Erro},

    {"Quantidade", nullptr, nullptr,
     [](const FatosItem& f) -> V {
       if (I(f).f("QUANTIDADE") > 0) return passa;
       return aviso(QStringLiteral("Valor inválido para o campo quantidade.\rValor informado: ") +
                    qs(I(f).nulo("QUANTIDADE") ? std::string() : db::generalFloatText(I(f).f("QUANTIDADE"))));
     },
     nullptr, nullptr},

    {"LinhaDoAgente", nullptr, carregaLinhaDoAgente,
     [](const FatosItem& f) -> V {
       if (f.linhaDoAgente) return passa;
       return aviso(QStringLiteral("Este produto pertence a uma linha que não está liberada para o agente.\r"
                                   "Verifique as preferências do cadastro do agente."));
     },
     nullptr, nullptr},

    // The item takes the key of its product code, also when its weight is refused next.
    {"SequencialProduto", nullptr, carregaProduto, nullptr,
     [](FatosItem& f) { f.item.set("SEQUENCIAL_PRODUTO", f.sequencialProduto); }, nullptr},
    // A product is sold by its weight: only services may have none.
    {"PesoLiquido", nullptr, nullptr,
     [](const FatosItem& f) -> V {
       if (f.pesoLiquido > 0 || f.tipoMaterial == QLatin1String("S")) return passa;
       return aviso(QStringLiteral("Produto sem Peso Líquido Cadastrado!"));
     },
     nullptr, nullptr},

    {"QuantidadePreco", nullptr, carregaQuantidadePreco, nullptr, nullptr, nullptr},
    {"VendaLiberada", nullptr, carregaPreco,
     [](const FatosItem& f) -> V {
       if (f.preco.VENDA_LIBERADA == 1) return passa;
       return aviso(QStringLiteral("Este produto não está liberado na tabela de preço ! "));
     },
     nullptr, nullptr},

    // A campaign item is never sold below the campaign price; the quantity and price are typed again.
    {"PrecoFifo", nullptr, nullptr,
     [](const FatosItem& f) {
       return VerificaPrecoFifo(numeroOuZero(I(f).s("CODIGO_PRODUTO")), I(f).f("ID_CAMPANHA_FIFO"),
                                I(f).f("VALOR_UNITARIO"), precoFifo(f));
     },
     nullptr, nullptr, AoRecusar::EsvaziaQuantidadeValor},

    // A released price carries its negotiated minimum weight, also when the price is refused next.
    {"PesoMinimoNegociado", nullptr, carregaUsoTabela, nullptr,
     [](FatosItem& f) {
       if (const auto peso = piso(f).pesoMinimoNegociado) f.item.set("PESO_MINIMO_NEGOCIADO", *peso);
     },
     nullptr},
    // The price floors of the agreement, the base table or the table; the item keeps the table's prices.
    {"PisoPreco", nullptr, nullptr, [](const FatosItem& f) { return piso(f).recusa; },
     [](FatosItem& f) {
       const PisoPreco p = piso(f);
       if (p.valorUnitarioTabela) f.item.set("VALOR_UNITARIO_TABELA", *p.valorUnitarioTabela);
       if (p.valorUnitarioMinimo) f.item.set("VALOR_UNITARIO_MINIMO", *p.valorUnitarioMinimo);
     },
     nullptr},
    // Whether the order's category sends it to approval is kept on the editor before the cap decides.
    {"NecessitaAprovacao", [](const FatosItem& f) { return piso(f).validaMaximo; }, carregaAprovacao, nullptr, nullptr,
     [](FatosItem& f) { editor(f).campos().necessitaAprovacao = f.necessitaAprovacao; }},
    // Above the maximum price the item is refused, unless its order goes to approval (then only told).
    {"PrecoMaximo", [](const FatosItem& f) { return piso(f).validaMaximo; }, carregaCalculoFaturamento,
     [](const FatosItem& f) { return teto(f).recusa; }, nullptr, nullptr, AoRecusar::Mostra,
     [](const FatosItem& f) -> V {
       const QString texto = teto(f).aviso;
       if (texto.isEmpty()) return passa;
       return aviso(texto, CampoItem::Nenhum);
     }},

    // An agent paid on a composed commission keeps the table price the commission is computed on.
    {"ComissaoComposta", nullptr, carregaComissaoComposta, nullptr,
     [](FatosItem& f) {
       if (f.composicaoComissao != QLatin1String("O")) return;
       if (f.valorTabelaPreco != QLatin1String("T"))
         f.item.set("VALOR_UNITARIO_TABELA", f.preco.PRECO_MINIMO_TABELA);
       else
         f.item.set("VALOR_UNITARIO_TABELA", f.valorTabelaServidor);
     },
     nullptr},

    // From here the save holds the order's lock; the order shows the total stored under it.
    {"TravaPedido", nullptr, carregaTotalTravado, nullptr, nullptr,
     [](FatosItem& f) {
       db::Dataset& p = editor(f).pedido();
       if (!p.isEditing()) p.edit();
       p.fieldByName("VALOR_TOTAL").setAsFloat(f.totalGravado);
     }},

    // What the item adds to the order must fit the customer's credit and the customer's limit per
    // day or per order; an edit that lowers the value asks nothing.
    {"LimiteCredito", limitesDoCliente, carregaLimiteCredito,
     [](const FatosItem& f) -> V {
       if (!f.ultrapassouCredito) return passa;
       return advertencia(QStringLiteral("Valor do Pedido Ultrapassou o limite de Crédito do Cliente !"));
     },
     nullptr, nullptr},
    {"LimiteDia", [](const FatosItem& f) { return limitesDoCliente(f) && f.tipoLimite == QLatin1String("D"); },
     carregaLimiteDia,
     [](const FatosItem& f) -> V {
       if (!f.ultrapassouDia) return passa;
       return advertencia(QStringLiteral("Valor do Pedido Ultrapassou o limite por Dia do Cliente !"));
     },
     nullptr, nullptr},
    {"LimitePedido", [](const FatosItem& f) { return limitesDoCliente(f) && f.tipoLimite != QLatin1String("D"); },
     carregaLimitePedido,
     [](const FatosItem& f) -> V {
       if (!f.ultrapassouPedido) return passa;
       return advertencia(QStringLiteral("Valor do Pedido Ultrapassou o limite por Pedido do Cliente !"));
     },
     nullptr, nullptr},

    {"ProdutoNaTabela", nullptr, carregaProdutoNaTabela,
     [](const FatosItem& f) -> V {
       if (f.naTabela) return passa;
       return aviso(QStringLiteral("Este produto não pertence à esta tabela! "));
     },
     nullptr, nullptr},

    // Outside re-invoicing the item carries what was shipped of it as stored, or nothing before
    // its first batch reading.
    {"QuantidadesExpedidas", [](const FatosItem& f) { return !refaturamento(f); }, carregaExpedidoGravado, nullptr,
     [](FatosItem& f) {
       const auto& e = f.expedidoGravado;
       f.item.set("QUANTIDADE_EXPEDIDO", e ? e->quantidadeExpedido : db::Value(0.0));
       f.item.set("QUANTIDADE_PESO", e ? e->quantidadePeso : db::Value(0.0));
       f.item.set("EXPEDIDO_ITEM", e ? e->expedido : db::Value(0.0));
     },
     nullptr},
    // A raised quantity is shipped again.
    {"QuantidadeAumentada", [](const FatosItem& f) { return comTela(f) && I(f).f("QUANTIDADE") > f.tela->Quantidade; },
     nullptr, nullptr, [](FatosItem& f) { f.item.set("EXPEDIDO_ITEM", db::Value(0.0)); }, nullptr},
    // A manually shipped item counts as shipped; one by reader with nothing read does not.
    {"ExpedidoPelaForma", [](const FatosItem& f) { return !f.simplificado; }, nullptr, nullptr,
     [](FatosItem& f) {
       const std::string modo = I(f).s("MODO_EMBARQUE");
       if (modo == "B")
         f.item.set("EXPEDIDO_ITEM", db::Value(1.0));
       else if (modo == "L" && I(f).f("QUANTIDADE_EXPEDIDO") == 0 && I(f).f("QUANTIDADE_PESO") == 0)
         f.item.set("EXPEDIDO_ITEM", db::Value(0.0));
     },
     nullptr},
    // The price is kept with four decimals (cut), or raised to the campaign price.
    {"ValorUnitario", nullptr, nullptr, nullptr,
     [](FatosItem& f) {
       const double valor = I(f).f("VALOR_UNITARIO"), fifo = precoFifo(f);
       f.item.set("VALOR_UNITARIO", valor < fifo && I(f).f("ID_CAMPANHA_FIFO") > 0 ? fifo : TruncaValor(4, valor));
     },
     nullptr},
    {"ValorZerado", nullptr, nullptr,
     [](const FatosItem& f) -> V {
       if (I(f).f("VALOR_UNITARIO") != 0) return passa;
       return recusa(MsgKind::Error, QStringLiteral("O item está com o valor unitário zerado. Verifique!"),
                     CampoItem::ValorUnitario);
     },
     nullptr, nullptr},

    {"ProdutoFaturamento", nullptr, carregaProdutoFaturamento, nullptr,
     [](FatosItem& f) { f.item.set("SEQUENCIAL_PRODUTO_FATURAMENTO", f.sequencialProdutoFaturamento); }, nullptr},
    {"UnidadeFaturamento", [](const FatosItem& f) { return !unidadeFaturamento(f).isEmpty(); },
     carregaUnidadeFaturamento,
     [](const FatosItem& f) -> V {
       if (f.unidadeFaturamentoConvertida) return passa;
       return aviso(QStringLiteral("Unidade de Medida não permitida! É preciso cadastrar esta unidade de medida nas "
                                   "conversões de unidade do cadastro de produto."));
     },
     nullptr, nullptr},
    // The billing criterion bills in another measure than the one the item is sold in.
    {"CriterioFaturamento", comTela, nullptr,
     [](const FatosItem& f) -> V {
       if (f.tela->vVisualizaCriterioFat != 1 || unidadeFaturamento(f) != f.tela->vUnidadeMedida) return passa;
       return recusa(MsgKind::Error,
                     QStringLiteral("A unidade de medida do critério de faturamento tem que ser diferente da unidade "
                                    "de medida informada no folder geral opção \"Tipo de Medida\"."),
                     CampoItem::UnidadeFaturamento);
     },
     nullptr, nullptr},
    // Never less than was shipped: the screen's check raises its own error.
    {"ExpedidoMinimo", comTela, nullptr, nullptr, nullptr, [](FatosItem& f) { tela(f).VerificaExpedicao(); }},
    {"Comissao", [](const FatosItem& f) { return editando(f) && !refaturamento(f) && comTela(f); },
     carregaPermissaoComissao,
     [](const FatosItem& f) -> V {
       if (f.comissaoPermitida) return passa;
       RecusaItem r;
       r.silencioso = true;
       r.foco = CampoItem::Nenhum;
       return r;
     },
     nullptr, nullptr},

    // An order the grouping program took is changed no more where the grouping used it.
    {"PedidoAgrupado", [](const FatosItem& f) { return editando(f) && mudouAgrupamento(f); }, carregaAgrupamento,
     [](const FatosItem& f) -> V {
       if (f.utilizaPedidoPlataforma != QLatin1String("1") || !f.agrupado) return passa;
       if (P(f).f("PEDIDO_PLATAFORMA") == 1)
         return recusa(MsgKind::Error, QStringLiteral("Alteração não permitida! O Pedido já foi agrupado pelo programa "
                                                      "de Agrupamento de Pedidos!"),
                       CampoItem::Nenhum);
       return recusa(MsgKind::Error, QStringLiteral("Alteração não permitida! Este Pedido foi gerado pelo Agrupamento "
                                                    "de Pedidos. É necessário Desfazer o Agrupamento para efetuar a "
                                                    "alteração!"),
                     CampoItem::Nenhum);
     },
     nullptr, nullptr},
    {"PedidoFaturado", nullptr, carregaSituacaoGravada,
     [](const FatosItem& f) -> V {
       if (f.situacaoGravada != QLatin1String("F")) return passa;
       return recusa(MsgKind::Error, QStringLiteral("Alteração não permitida! O Pedido já foi faturado!"),
                     CampoItem::Nenhum);
     },
     nullptr, nullptr},

    // A re-invoiced item ships what it bills: units and their weight, or kilograms and their units.
    {"QuantidadesRefaturadas", [](const FatosItem& f) { return refaturamento(f) && I(f).mudou("QUANTIDADE"); },
     carregaUnidadeDoProduto, nullptr,
     [](FatosItem& f) {
       const double quantidade = I(f).f("QUANTIDADE"), pesoBruto = I(f).f("PESO_BRUTO");
       if (refaturadoEmUnidades(f)) {
         f.item.set("QUANTIDADE_EXPEDIDO", quantidade);
         const double embalagem = I(f).f("QUANTIDADE_EMBALAGEM");
         f.item.set("QUANTIDADE_PESO", f.unidadeProduto == QLatin1String("P") || embalagem == 0
                                           ? quantidade * pesoBruto
                                           : quantidade * pesoBruto / embalagem);
       } else {
         f.item.set("QUANTIDADE_PESO", quantidade);
         f.item.set("QUANTIDADE_EXPEDIDO", pesoBruto == 0 ? 0.0 : ArredondaValor(0, quantidade / pesoBruto));
       }
     },
     nullptr},
    {"PesoBrutoRefaturado", [](const FatosItem& f) { return refaturamento(f) && I(f).mudou("QUANTIDADE"); },
     carregaPesoBrutoRefaturado, nullptr,
     [](FatosItem& f) {
       if (f.pesoBrutoRefaturado > 0) f.item.set("QUANTIDADE_PESO_BRUTO", f.pesoBrutoRefaturado);
     },
     nullptr},

    // Where an invoice carries a limited number of items, the order may not pass it.
    {"ItensDaNota",
     [](const FatosItem& f) { return f.campos.v_codigo_pais_empresa == 5860 && f.campos.v_total_itens_nota > 0; },
     carregaItensDaNota,
     [](const FatosItem& f) -> V {
       if (f.itensDaNota <= f.campos.v_total_itens_nota) return passa;
       return recusa(MsgKind::Error, QStringLiteral("Este pedido excedeu o total de %1 itens! Por favor, gere um novo "
                                                    "pedido! ")
                                         .arg(static_cast<long long>(f.campos.v_total_itens_nota)));
     },
     nullptr, nullptr},

    // Customers that send their purchase order in the invoice's XML need its item and product codes.
    {"ItemPedidoCliente", [](const FatosItem& f) { return f.campos.vExigeInfPedidoCompraXML == 1; }, nullptr,
     [](const FatosItem& f) -> V {
       if (I(f).f("CODIGO_ITEM_PEDIDO_CLIENTE") > 0) return passa;
       return aviso(QStringLiteral("ATENÇÃO! É obrigatório informar o Item Pedido Cliente. Por favor verifique!"),
                    CampoItem::ItemPedidoCliente);
     },
     nullptr, nullptr},
    {"CodigoProdutoCliente", [](const FatosItem& f) { return f.campos.vExigeInfPedidoCompraXML == 1; }, nullptr,
     [](const FatosItem& f) -> V {
       if (!I(f).s("CODIGO_PRODUTO_CLIENTE").empty()) return passa;
       return aviso(QStringLiteral("ATENÇÃO! É obrigatório informar o Código Produto Cliente. Por favor verifique!"),
                    CampoItem::CodigoProdutoCliente);
     },
     nullptr, nullptr},
    // A manually shipped item of a customer that asks for it carries its auxiliary quantity.
    {"QuantidadeAuxiliar",
     [](const FatosItem& f) { return f.campos.vExigeInfQtdeAuxiliar == 1 && I(f).s("MODO_EMBARQUE") == "B"; },
     nullptr,
     [](const FatosItem& f) -> V {
       if (I(f).f("QUANTIDADE_AUXILIAR") > 0) return passa;
       return aviso(QStringLiteral("ATENÇÃO! É obrigatório informar a Quantidade Auxiliar. Por favor verifique!"),
                    CampoItem::QuantidadeAuxiliar);
     },
     nullptr, nullptr},

    // The item keeps its units and weight as the screen counted them and its stored measure code.
    {"ColunasDerivadas", nullptr, nullptr, nullptr,
     [](FatosItem& f) {
       const std::string tipo = I(f).s("TIPO_UNIDADE_MEDIDA");
       const bool unidades = emUnidades(f);
       const double quantidade = I(f).f("QUANTIDADE");
       if ((tipo == "P" || tipo == "KG") && f.tela) f.item.set("PESO_MEDIO_ESTOQUE", f.tela->xPeso);
       // Units of a product sold by the kilogram are valued at an average weight: the item keeps
       // the one the screen valued it with, so every reader values it alike.
       if (unidades && f.tela && I(f).s("CODIGO_UNIDADE_MEDIDA") == "KG" && I(f).nulo("PESO_MEDIO_ESTOQUE") &&
           f.tela->xPeso > 0)
         f.item.set("PESO_MEDIO_ESTOQUE", f.tela->xPeso);
       const double telaUnidades = f.tela ? f.tela->MediaQuantidade : 0, telaPeso = f.tela ? f.tela->MediaPeso : 0;
       f.item.set("QUANTIDADE_ITEM", unidades ? quantidade : telaUnidades);
       f.item.set("PESO_ITEM", unidades ? telaPeso : quantidade);
       if (tipo == "KG") f.item.set("TIPO_UNIDADE_MEDIDA", db::Value("P"));
       if (tipo == "UN") f.item.set("TIPO_UNIDADE_MEDIDA", db::Value("U"));
     },
     nullptr},
    // Every check passed: the order total grows by the item's value (a refused save added nothing).
    {"TotalDoPedido", nullptr, nullptr, nullptr, nullptr,
     [](FatosItem& f) {
       db::Dataset& p = editor(f).pedido();
       if (!p.isEditing()) p.edit();
       p.fieldByName("VALOR_TOTAL").setAsFloat(ArredondaValor(2, f.totalGravado + AcrescimoPedido(f)));
     }},
};

}  // namespace

std::span<const RegraGravacaoItem> RegrasGravacaoItem() { return kRegras; }

const RegraGravacaoItem& RegraGravacaoItemPorNome(std::string_view nome) {
  for (const RegraGravacaoItem& r : kRegras)
    if (nome == r.nome) return r;
  throw std::invalid_argument("no item save rule named " + std::string(nome));
}

VereditoItem ValidaGravacaoItem(FatosItem& f, const std::function<void(const RecusaItem&)>& avisa) {
  const auto entrega = [&f] {
    if (f.itens) f.item.entregaA(f.itens->editor().Q_Item_Pedido());
  };
  for (const RegraGravacaoItem& regra : kRegras) {
    if (regra.quando && !regra.quando(f)) continue;
    if (regra.carrega) regra.carrega(f);
    if (regra.aviso)
      if (const auto a = regra.aviso(f)) avisa(*a);
    if (regra.verifica)
      if (auto r = regra.verifica(f)) {
        if (regra.aoRecusar == AoRecusar::EsvaziaQuantidadeValor) {
          f.item.set("QUANTIDADE", db::Value());
          f.item.set("VALOR_UNITARIO", db::Value());
        }
        entrega();
        return {std::move(r), regra.nome, regra.aoRecusar == AoRecusar::Erro};
      }
    if (regra.aplica) regra.aplica(f);
    entrega();
    if (regra.efeito) regra.efeito(f);
  }
  return {};
}

}  // namespace varno::orderitems
