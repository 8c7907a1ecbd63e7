/*
 * Decides whether an order header may be saved by running one ordered table of rules and stopping
 * at the first refusal. A rule may have a condition, a loader that fills the shared FatosGravacao
 * from the database or the context's callbacks, a decision that reads those facts, and a write
 * that runs once the decision passes. Decisions also change f.linha, and later loaders read the
 * changed row: the price table and payment condition keys, the sales region and the section are
 * settled this way, so the order of the table matters. ConsultaRemessa runs the consignment
 * registry step by itself, outside the table.
 */
#include "orders/RegrasPedidoGravacao.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "common/RotinasBanco.h"
#include "orders/RegrasPedido_Sql.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace varno::orders {

namespace {

using ui::MsgKind;

// Builds a warning that replaces the box's default title; the credit and per-order limit refusals
// use it.
RecusaPedido advertencia(const QString& mensagem) {
  RecusaPedido r = recusa(MsgKind::Warning, mensagem);
  r.titulo = QString::fromUtf8(".:: Advertência ::.");
  return r;
}

// Null becomes an empty text, so callers can compare or join the result without a null test of
// their own.
QString txt(const db::Value& v) { return v.isNull() ? QString() : QString::fromStdString(v.asString()); }
// Rounds to a whole number before formatting. QString::number on a double keeps six significant
// digits, so 1234567 would read 1.23457e+06 in a message; here it reads 1234567.
QString inteiro(double v) { return QString::number(static_cast<long long>(std::llround(v))); }
// Formats a date for a message without its time. A value that is not a DateTime is shown as its
// plain text, and null gives an empty text.
QString dia(const db::Value& v) {
  if (v.isNull()) return QString();
  if (v.type() != db::FieldType::DateTime) return txt(v);
  return QString::fromStdString(v.asDateTime().format("dd/mm/yyyy"));
}

// Shorthand for queries that give one count or flag; the callers turn the number into a yes or no
// with != 0, > 0 or == 1.
double numero(const std::string& sql, const db::ParamValues& ps) { return db::scalar(sql, ps).asFloat(); }

// ------------------------------------------------------------------ what the row says

const LinhaPedido& L(const FatosGravacao& f) { return f.linha; }
// The insert and edit states exclude each other. The rules test them because a new row has no
// values as read, so "changed" only means something in edit state.
bool inserindo(const FatosGravacao& f) { return f.linha.inserindo; }
bool editando(const FatosGravacao& f) { return !f.linha.inserindo; }
// A null category comes out as 0, so loaders that use this send 0 to the query rather than null.
double categoria(const FatosGravacao& f) { return L(f).f("SEQUENCIAL_CATEGORIA_PEDIDO"); }
bool mudouCategoria(const FatosGravacao& f) { return L(f).mudou("SEQUENCIAL_CATEGORIA_PEDIDO"); }
// Null and 0 both count as no customer; the address rules and ClienteAtivo are then skipped.
bool temCliente(const FatosGravacao& f) { return !L(f).v("CODIGO_CLIENTE").isNull() && L(f).f("CODIGO_CLIENTE") != 0; }
bool porRegiao(const FatosGravacao& f) { return f.ctx.filtroDigitacao == "R"; }
bool porEquipe(const FatosGravacao& f) { return f.ctx.filtroDigitacao == "E"; }
// A row without a species type gives an empty text, which differs from "CT", so the
// blocked-customer rules still run for it.
bool semCartao(const FatosGravacao& f) { return L(f).s("TIPO_ESPECIE_COBRANCA") != "CT"; }

// ------------------------------------------------------------------ loaders

void carregaCategoriaAtiva(FatosGravacao& f) { f.categoriaValida = common::ValidaCategoriaPedido(categoria(f)); }

// Lists the order's items whose tax group has no row for the category and destination; an empty
// list means the change of category may go on. Each entry is the product code, a space and the
// first 20 characters of the description.
void carregaItensSemGrupoIcms(FatosGravacao& f) {
  // The list is appended to below, so a second run over the same facts would repeat the products
  // without this.
  f.itensSemGrupoIcms.clear();
  db::withQuery([&](db::Query& q) {
    q.sql().setText(sql::kItensGrupoIcms);
    q.paramByName("DESTINO").setValue(db::Value(L(f).f("CODIGO_REGIAO_UF")));
    q.paramByName("CATEGORIA").setValue(db::Value(categoria(f)));
    q.paramByName("SEQUENCIAL_PEDIDO").setValue(L(f).v("SEQUENCIAL_PEDIDO"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      f.grupoIcms = txt(q.fieldByName("CODIGO_GRUPO_ICMS").value());
      if (q.fieldByName("TEM_GRUPO").asFloat() == 0)
        f.itensSemGrupoIcms << txt(q.fieldByName("CODIGO_PRODUTO").value()) + " " +
                                   txt(q.fieldByName("DESCRICAO").value()).left(20);
    }
  });
}

// Reads one address through either of two queries, which must both take CODIGO_CLIENTE and return
// the four columns named below. No row gives nullopt, and verificaEndereco lets that pass.
std::optional<EnderecoCliente> leEndereco(const char* sql, const db::Value& cliente) {
  return db::withQuery([&](db::Query& q) -> std::optional<EnderecoCliente> {
    q.sql().setText(sql);
    q.paramByName("CODIGO_CLIENTE").setValue(cliente);
    q.open();
    if (q.isEmpty()) return std::nullopt;
    // When the query returns several rows, the last one is the address that gets checked, so the
    // sort order of the SQL matters.
    q.last();
    return EnderecoCliente{q.fieldByName("CEP").value(), q.fieldByName("ID_CIDADE").value(),
                           q.fieldByName("DESCRICAO").value(), q.fieldByName("CODIGO_MUNICIPIO_IBGE").value()};
  });
}
void carregaEnderecoEntidade(FatosGravacao& f) {
  f.enderecoEntidade = leEndereco(sql::kEnderecoEntidadeCliente, L(f).v("CODIGO_CLIENTE"));
}
void carregaEnderecoCliente(FatosGravacao& f) {
  f.enderecoCliente = leEndereco(sql::kEnderecoCliente, L(f).v("CODIGO_CLIENTE"));
}

// Runs only when the order has no region of its own. The value stays a db::Value so that the
// decision can tell a customer without a region (null) from a region key.
void carregaRegiaoCliente(FatosGravacao& f) {
  f.regiaoCliente = db::scalar("SELECT /*PRG# 0263*/ SEQUENCIAL_REGIAO_VENDA FROM VARNO_FIN.CLIENTE\n"
                               " WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE",
                               {{"CODIGO_CLIENTE", L(f).v("CODIGO_CLIENTE")}});
}

void carregaRegiaoPermitida(FatosGravacao& f) {
  // TODAS follows the user's right to see all orders here, while carregaRegraRegiao runs the same
  // query with 0 whatever the right.
  f.regiaoPermitida = numero(sql::kRegiaoPermitida, {{"REGIAO", L(f).v("SEQUENCIAL_REGIAO_VENDA")},
                                                     {"TODAS", db::Value(f.ctx.visualizarPedidos != 0 ? 1 : 0)}}) != 0;
}

// Finds the typed team among the user's teams, then whether the agent belongs to it. The rule has
// no condition, so this runs on every save and leaves at once when orders are not entered by team
// or no team was typed; the decision repeats both tests before it looks at f.equipe.
void carregaEquipe(FatosGravacao& f) {
  if (!porEquipe(f) || L(f).vazio("CODIGO_EQUIPE_VENDA")) return;
  double codigo = 0;
  f.equipe.reset();
  // A code that cannot be read as a number skips the query and leaves the team empty, which is
  // refused just like a team that was not found.
  if (L(f).v("CODIGO_EQUIPE_VENDA").toFloat(codigo))
    f.equipe = db::withQuery([&](db::Query& q) -> std::optional<EquipeVenda> {
      q.sql().setText(sql::kEquipeDoUsuario);
      q.paramByName("CODIGO_EQUIPE_VENDA").setValue(db::Value(codigo));
      q.open();
      if (q.isEmpty()) return std::nullopt;
      // Read by position: the query's first column must be the team's id and the second its
      // description.
      return EquipeVenda{q.field(0).value(), q.field(1).value()};
    });
  // The user's name is needed only in the refusal's text. Returning here leaves agenteDaEquipe
  // unread, which is fine because the decision refuses for the missing team before reaching it.
  if (!f.equipe) {
    f.usuario = QString::fromStdString(common::RetornaUsuario());
    return;
  }
  f.agenteDaEquipe = numero(sql::kAgenteDaEquipe, {{"ENTIDADE", L(f).v("CODIGO_ENTIDADE_REPRESENTANTE")},
                                                   {"CODIGO_EQUIPE_VENDA", db::Value(codigo)}}) != 0;
}

void carregaPedidoDuplicado(FatosGravacao& f) {
  f.duplicado = db::withQuery([&](db::Query& q) -> std::optional<PedidoDuplicado> {
    q.sql().setText(sql::kPedidoDuplicado);
    // The company is the one selected in the list form, not the row's CODIGO_EMPRESA. Loaders
    // differ in this: the price table key also uses the selected one, the category mode and the
    // registry use the combo's, and the condition and the category list use the row's.
    q.paramByName("CODIGO_EMPRESA").setValue(db::Value(f.ctx.empresaSelecionada));
    q.paramByName("CODIGO_CLIENTE").setValue(L(f).v("CODIGO_CLIENTE"));
    // An order that has no key yet sends 0 instead of null, since an SQL comparison with null does
    // not hold.
    q.paramByName("SEQUENCIAL_PEDIDO").setValue(db::Value(L(f).f("SEQUENCIAL_PEDIDO")));
    q.paramByName("DATA_ENTREGA").setValue(L(f).v("DATA_ENTREGA"));
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return PedidoDuplicado{q.field(0).value(), q.field(1).value()};
  });
}

// Reads one blocking row of a customer, the first the query returns, so the query's order decides
// which row counts. No customer or no row gives nullopt, which both blocking rules take as not
// blocked; an order without a consignment customer ends here without a query.
std::optional<BloqueioCliente> ultimoBloqueio(const db::Value& cliente) {
  if (cliente.isNull()) return std::nullopt;
  return db::withQuery([&](db::Query& q) -> std::optional<BloqueioCliente> {
    q.sql().setText(sql::kUltimoBloqueio);
    q.paramByName("CODIGO_CLIENTE").setValue(cliente);
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return BloqueioCliente{txt(q.fieldByName("TIPO").value()), q.fieldByName("TIPO_MOTIVO").asFloat()};
  });
}
void carregaBloqueioCliente(FatosGravacao& f) { f.bloqueioCliente = ultimoBloqueio(L(f).v("CODIGO_CLIENTE")); }
void carregaBloqueioRemessa(FatosGravacao& f) { f.bloqueioRemessa = ultimoBloqueio(L(f).v("CODIGO_CLIENTE_REMESSA")); }

void carregaClienteDoRepresentante(FatosGravacao& f) {
  f.clienteDoRepresentante =
      numero("SELECT /*PRG# 0263*/ COUNT(*) FROM VARNO_FIN.CLIENTE_REPRESENTANTE\n"
             " WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE AND CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE",
             {{"CODIGO_CLIENTE", L(f).v("CODIGO_CLIENTE")}, {"CODIGO_REPRESENTANTE", L(f).v("CODIGO_REPRESENTANTE")}}) !=
      0;
}

// Finds the table's key from the number on the row. The decision copies it to
// SEQUENCIAL_TABELA_PRECO, which carregaSituacaoTabela and carregaTabelaDoAgente then search by.
void carregaChaveTabela(FatosGravacao& f) {
  f.chaveTabela = db::scalar(sql::kChaveTabelaPreco, {{"NUMERO_TABELA", L(f).v("NUMERO_TABELA")},
                                                         {"DESCENTRALIZADA", db::Value(f.ctx.tabelaDescentralizada)},
                                                         {"CODIGO_EMPRESA", db::Value(f.ctx.empresaSelecionada)}});
}
void carregaSituacaoTabela(FatosGravacao& f) {
  f.situacaoTabela =
      txt(db::scalar(sql::kSituacaoTabelaPreco, {{"SEQUENCIAL_TABELA_PRECO", L(f).v("SEQUENCIAL_TABELA_PRECO")}}));
}
void carregaTabelaDoAgente(FatosGravacao& f) {
  f.tabelaDoAgenteOuCliente = numero(sql::kTabelaDoAgenteOuCliente,
                                     {{"SEQUENCIAL_TABELA_PRECO", L(f).v("SEQUENCIAL_TABELA_PRECO")},
                                      {"CODIGO_REPRESENTANTE", L(f).v("CODIGO_REPRESENTANTE")},
                                      {"CODIGO_CLIENTE", L(f).v("CODIGO_CLIENTE")}}) != 0;
}

void carregaChaveCondicao(FatosGravacao& f) {
  f.chaveCondicao = db::scalar("SELECT /*PRG# 0263*/ SEQUENCIAL_CONDICAO_PAGAMENTO FROM VARNO_VEN.CONDICAO_PAGAMENTO\n"
                                  " WHERE CODIGO_CONDICAO_PAGAMENTO = :CODIGO",
                                  {{"CODIGO", L(f).v("CODIGO_CONDICAO_PAGAMENTO")}});
}
// Searches by the condition key that ChaveCondicaoPagamento has just put on the row; run earlier,
// it would test the key of the previous condition.
void carregaCondicaoDoCliente(FatosGravacao& f) {
  f.condicaoDoCliente = numero(sql::kCondicaoDoCliente, {{"CODIGO_CLIENTE", L(f).v("CODIGO_CLIENTE")},
                                                         {"SEQUENCIAL_CONDICAO_PAGAMENTO", L(f).v("SEQUENCIAL_CONDICAO_PAGAMENTO")},
                                                         {"CODIGO_EMPRESA", L(f).v("CODIGO_EMPRESA")}}) != 0;
}
void carregaParcelas(FatosGravacao& f) {
  f.condicaoComParcelas = numero("SELECT /*PRG# 0263*/ COUNT(*) FROM VARNO_VEN.PARCELA_CONDICAO\n"
                                 " WHERE SEQUENCIAL_CONDICAO_PAGAMENTO = :CONDICAO",
                                 {{"CONDICAO", L(f).v("SEQUENCIAL_CONDICAO_PAGAMENTO")}}) != 0;
}
// The table goes in by its number and the condition by its key, so only the condition depends on a
// key settled earlier in the table.
void carregaCondicaoDaTabela(FatosGravacao& f) {
  f.condicaoDaTabela = numero(sql::kCondicaoDaTabela, {{"NUMERO_TABELA", L(f).v("NUMERO_TABELA")},
                                                       {"SEQUENCIAL_CONDICAO_PAGAMENTO",
                                                        L(f).v("SEQUENCIAL_CONDICAO_PAGAMENTO")}}) != 0;
}

// Runs one of two queries: the customer's species when the editor took the species from the
// customer, else the agent's. Both also take the payment condition, so the species must be allowed
// together with it. The decision tests the same setting to choose the message.
void carregaEspecie(FatosGravacao& f) {
  const db::Value especie = L(f).v("ID_ESPECIE_COBRANCA"), condicao = L(f).v("SEQUENCIAL_CONDICAO_PAGAMENTO");
  f.especiePermitida =
      f.ctx.especiePagamentoCliente != 0
          ? numero(sql::kEspecieDoCliente, {{"ID_ESPECIE_COBRANCA", especie},
                                            {"CODIGO_CLIENTE", L(f).v("CODIGO_CLIENTE")},
                                            {"SEQUENCIAL_CONDICAO_PAGAMENTO", condicao}}) != 0
          : numero(sql::kEspecieDoAgente, {{"ID_ESPECIE_COBRANCA", especie},
                                           {"CODIGO_REPRESENTANTE", L(f).v("CODIGO_REPRESENTANTE")},
                                           {"SEQUENCIAL_CONDICAO_PAGAMENTO", condicao}}) != 0;
}

// Gathers four facts for orders entered by region: how many species the region lists, whether the
// order's is one of them, whether the agent serves the region, and whether the region is the
// user's own.
void carregaRegraRegiao(FatosGravacao& f) {
  const db::Value regiao = L(f).v("SEQUENCIAL_REGIAO_VENDA");
  const auto [qtde, tem] = db::withQuery([&](db::Query& q) {
    q.sql().setText(sql::kEspeciesDaRegiao);
    q.paramByName("ID_ESPECIE_COBRANCA").setValue(db::Value(L(f).f("ID_ESPECIE_COBRANCA")));
    q.paramByName("REGIAO").setValue(regiao);
    q.open();
    // The first row is read without testing for an empty result, so the query has to return a row
    // even when nothing matches, as a count without grouping does.
    return std::make_pair(q.field(0).asFloat(), q.field(1).asFloat());
  });
  f.especiesDaRegiao = qtde;
  f.especieDaRegiao = tem != 0;
  f.agenteDaRegiao =
      numero(sql::kAgenteDaRegiao, {{"ENTIDADE", L(f).v("CODIGO_ENTIDADE_REPRESENTANTE")}, {"REGIAO", regiao}}) > 0;
  // TODAS is 0 whatever the user's rights; the rights are weighed later, in the decision of
  // RegrasDaRegiao.
  f.regiaoDoUsuario = numero(sql::kRegiaoPermitida, {{"REGIAO", regiao}, {"TODAS", db::Value(0)}}) > 0;
}

// Reads the company's mode of checking categories and then runs the check in that mode. The mode
// also selects the refusal's message, so it is kept in the facts.
void carregaCategoriaPermitida(FatosGravacao& f) {
  const int modo = static_cast<int>(numero("SELECT /*PRG# 0263*/ NVL(FILTRO_CATEGORIA_PEDIDO, 0) FROM "
                                           "VARNO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA",
                                           {{"CODIGO_EMPRESA", db::Value(f.ctx.empresaCombo)}}));
  // A mode outside 0 to 3 has no category list: it is checked as mode 0.
  f.modoCategoria = (modo >= 0 && modo <= 3) ? modo : 0;
  // Two answers in one value: nullopt means the category is not allowed, and a number means it is
  // allowed and says whether it is a return of processed goods. An allowed ordinary category
  // therefore holds 0, not nullopt.
  f.retornoBeneficiamento = db::withQuery([&](db::Query& q) -> std::optional<double> {
    q.sql().setText(sql::kCategoriaPermitida);
    q.paramByName("CATEGORIA").setValue(db::Value(categoria(f)));
    q.paramByName("MODO").setValue(db::Value(f.modoCategoria));
    q.paramByName("CODIGO_REPRESENTANTE").setValue(L(f).v("CODIGO_REPRESENTANTE"));
    q.paramByName("CODIGO_CLIENTE").setValue(L(f).v("CODIGO_CLIENTE"));
    q.paramByName("CODIGO_EMPRESA").setValue(L(f).v("CODIGO_EMPRESA"));
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return q.field(0).asFloat();
  });
}

// The customer (by entity) is the agent's; a return of processed goods also needs the third
// party's stock (read only then).
void carregaClienteDoAgente(FatosGravacao& f) {
  const db::Value entidade = L(f).v("CODIGO_ENTIDADE_CLIENTE");
  f.clienteDoAgente = numero(sql::kClienteDoAgentePorEntidade,
                             {{"ENTIDADE", entidade}, {"CODIGO_REPRESENTANTE", L(f).v("CODIGO_REPRESENTANTE")}}) != 0;
  // Depends on CategoriaPermitida having loaded retornoBeneficiamento earlier in the table. For
  // other categories the stock is not looked up, and the decision tests the same value before
  // reading almoxarifadoTerceiro.
  if (!f.clienteDoAgente || f.retornoBeneficiamento != 1.0) return;
  // The row carries the entity's code, but the stock query wants its ID_ENTIDADE, so this step
  // translates one into the other and brings the name for the message.
  const auto [id, razao] = db::withQuery([&](db::Query& q) {
    q.sql().setText(sql::kEntidadePorCodigo);
    q.paramByName("ENTIDADE").setValue(entidade);
    q.open();
    return q.isEmpty() ? std::make_pair(db::Value(), db::Value()) : std::make_pair(q.field(0).value(), q.field(1).value());
  });
  f.razaoTerceiro = txt(razao);
  f.almoxarifadoTerceiro = numero(sql::kAlmoxarifadoTerceiro, {{"ID_ENTIDADE", id}}) != 0;
}

// Reads the same setting for the category as read and for the category now on the row, so that the
// decision can compare the two.
void carregaConsistenciaEntrada(FatosGravacao& f) {
  const auto consistencia = [](const db::Value& cat) {
    return static_cast<long long>(db::scalar("SELECT /*PRG# 0263*/ NVL(GERA_CONSISTENCIA_ENTRADA, 0) FROM "
                                             "VARNO_VEN.CATEGORIA_PEDIDO WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :C",
                                             {{"C", cat}})
                                      .asInteger());
  };
  // Looked up with find because antigo may lack the column; a missing one is sent as null.
  const auto it = L(f).antigo.find("SEQUENCIAL_CATEGORIA_PEDIDO");
  f.consistenciaAnterior = consistencia(it == L(f).antigo.end() ? db::Value() : it->second);
  f.consistenciaNova = consistencia(db::Value(categoria(f)));
}

void carregaLimiteCredito(FatosGravacao& f) {
  // A callback that was not set counts as limit not exceeded, and testing it first avoids calling
  // an empty std::function, which would throw.
  f.ultrapassouCredito = f.ctx.ultrapassouLimiteCredito && f.ctx.ultrapassouLimiteCredito();
}
void carregaLimitePedido(FatosGravacao& f) {
  f.ultrapassouLimitePedido = f.ctx.ultrapassouLimitePedido && f.ctx.ultrapassouLimitePedido();
}

// Reads how many sections the customer has and whether the order's is among them. A null section
// is sent as 0, and the query must return a row because none is tested for.
void carregaSecoes(FatosGravacao& f) {
  const auto [qtde, tem] = db::withQuery([&](db::Query& q) {
    q.sql().setText(sql::kSecoesDoCliente);
    q.paramByName("ID_SECAO_COMERCIAL").setValue(db::Value(L(f).f("ID_SECAO_COMERCIAL")));
    q.paramByName("CODIGO_CLIENTE").setValue(L(f).v("CODIGO_CLIENTE"));
    q.open();
    return std::make_pair(q.field(0).asFloat(), q.field(1).asFloat());
  });
  f.secoesDoCliente = qtde;
  f.secaoDoCliente = tem != 0;
}

// The customer's SUFRAMA is read only when the category checks it.
void carregaSuframa(FatosGravacao& f) {
  f.validaSuframa = numero("SELECT /*PRG# 0263*/ NVL(VALIDA_SUFRAMA, 0) FROM VARNO_VEN.CATEGORIA_PEDIDO\n"
                           " WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :C",
                           {{"C", db::Value(categoria(f))}}) == 1;
  // The number, date and expiry flag stay untouched here; the decision looks at validaSuframa
  // before any of them.
  if (!f.validaSuframa) return;
  db::withQuery([&](db::Query& q) {
    q.sql().setText(sql::kSuframaCliente);
    q.paramByName("CODIGO_CLIENTE").setValue(L(f).v("CODIGO_CLIENTE"));
    q.open();
    // Trimmed so that a number made only of blanks counts as no SUFRAMA, which the decision lets
    // pass.
    f.suframa = q.isEmpty() ? QString() : txt(q.field(0).value()).trimmed();
    f.validadeSuframa = q.isEmpty() ? db::Value() : q.field(1).value();
    // Whether the date is past comes ready from the query's third column; the date itself is kept
    // only for the message.
    f.suframaVencida = !q.isEmpty() && q.field(2).asFloat() == 1;
  });
}

// Brings two separate numbers for the order, and PedidoAgrupado needs both to refuse. The single
// row is read without a test for an empty result.
void carregaAgrupamento(FatosGravacao& f) {
  db::withQuery([&](db::Query& q) {
    q.sql().setText(sql::kAgrupamentoPlataforma);
    q.paramByName("SEQUENCIAL_PEDIDO").setValue(L(f).v("SEQUENCIAL_PEDIDO"));
    q.open();
    f.agrupadoDistribuicao = q.field(0).asFloat();
    f.agrupadoNota = q.field(1).asFloat();
  });
}

void carregaFaturadoTransmitido(FatosGravacao& f) {
  f.faturadoTransmitido = numero(sql::kFaturadoTransmitido, {{"SEQUENCIAL_PEDIDO", L(f).v("SEQUENCIAL_PEDIDO")}}) > 0;
}

// The port is looked up only for a category of indirect export.
void carregaPorto(FatosGravacao& f) {
  f.exportacaoIndireta = numero("SELECT /*PRG# 0263*/ NVL(VENDA_EXPORTACAO_INDIRETA, 0) FROM VARNO_VEN.CATEGORIA_PEDIDO\n"
                                " WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :C",
                                {{"C", db::Value(categoria(f))}}) > 0;
  if (!f.exportacaoIndireta) return;
  f.portoExiste = numero("SELECT /*PRG# 0263*/ COUNT(*) FROM VARNO_VEN.PORTO WHERE SEQUENCIAL_PORTO = :P",
                         {{"P", L(f).v("SEQUENCIAL_PORTO")}}) != 0;
}

// The registry is asked (an outside request that writes its occurrence rows in the save's
// transaction) only when the category asks for it.
void consultaRegistroCliente(FatosGravacao& f) {
  // An empty status means the registry was not asked. The decision then leaves the row's status
  // columns as they are instead of clearing them.
  f.situacaoSefaz.reset();
  if (f.ctx.ativaConsultaSEFAZ && f.ctx.ativaConsultaSEFAZ(categoria(f)) && f.ctx.consultaSituacaoSefaz)
    f.situacaoSefaz = f.ctx.consultaSituacaoSefaz(L(f).f("CODIGO_CLIENTE"), f.ctx.empresaCombo);
}

// The consignment customer is asked only for a category that makes a consignment invoice; the
// warning panel is read after the request, which may have written a blocking row.
void consultaRegistroRemessa(FatosGravacao& f) {
  // Both results are cleared before the early return, so without a consignment customer or a
  // category aplicaRegistroRemessa clears the row's status and hides the panel.
  f.situacaoRemessa.reset();
  f.remessaNegativada = false;
  const double remessa = L(f).f("CODIGO_CLIENTE_REMESSA");
  const double cat = categoria(f);
  if (remessa <= 0 || cat <= 0) return;
  const double gera = numero("SELECT /*PRG# 0263*/ NVL(GERAR_NOTA_REMESSA, 0) FROM VARNO_VEN.CATEGORIA_PEDIDO\n"
                             " WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA",
                             {{"CATEGORIA", db::Value(cat)}});
  // This gates only the outside request; the blocking history below is read even when the category
  // does not ask the registry.
  const bool consulta = gera == 1 && f.ctx.ativaConsultaSEFAZ && f.ctx.ativaConsultaSEFAZ(cat);
  if (consulta && f.ctx.consultaSituacaoSefaz) f.situacaoRemessa = f.ctx.consultaSituacaoSefaz(remessa, f.ctx.empresaCombo);
  // Counts all history rows with motive 7, while the rule RemessaNegativada looks at the single
  // row from ultimoBloqueio. The panel can therefore show for a customer that the rule lets pass.
  f.remessaNegativada = numero("SELECT /*PRG# 0263*/ COUNT(*) FROM VARNO_FIN.HISTORICO_BLOQUEIO_CLIENTE\n"
                               " WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE AND TIPO_MOTIVO = 7",
                               {{"CODIGO_CLIENTE", db::Value(remessa)}}) > 0;
}
// Unlike the customer's own status, a consignment status that was not asked is written as null, so
// the row does not keep the letter of an earlier consignment customer. The panel flag is set on
// every call, which ConsultaRemessa relies on.
std::optional<RecusaPedido> aplicaRegistroRemessa(FatosGravacao& f) {
  f.linha.set("SITUACAO_SEFAZ_REMESSA", f.situacaoRemessa ? db::Value(f.situacaoRemessa->toStdString()) : db::Value());
  f.tela.painelRemessa = f.remessaNegativada;
  return std::nullopt;
}

// Looks for an agreement by six values of the row, sending nulls as 0. The two columns are taken
// by position as the discount value and its add-on setting; no row means no agreement.
void carregaAcordo(FatosGravacao& f) {
  f.acordo = db::withQuery([&](db::Query& q) -> std::optional<std::pair<db::Value, db::Value>> {
    q.sql().setText(sql::kAcordoComercial);
    q.paramByName("CODIGO_EMPRESA").setValue(db::Value(L(f).f("CODIGO_EMPRESA")));
    q.paramByName("CODIGO_CLIENTE").setValue(db::Value(L(f).f("CODIGO_CLIENTE")));
    q.paramByName("CODIGO_REPRESENTANTE").setValue(db::Value(L(f).f("CODIGO_REPRESENTANTE")));
    q.paramByName("SEQ_ESPECIE_COBRANCA").setValue(db::Value(L(f).f("ID_ESPECIE_COBRANCA")));
    q.paramByName("SEQ_CONDICAO_PAGAMENTO").setValue(db::Value(L(f).f("SEQUENCIAL_CONDICAO_PAGAMENTO")));
    q.paramByName("ID_SECAO_COMERCIAL").setValue(db::Value(L(f).f("ID_SECAO_COMERCIAL")));
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return std::make_pair(q.field(0).value(), q.field(1).value());
  });
}

// Uses the region on the row, which RegiaoDeVenda may have filled from the customer earlier in the
// same run.
void carregaSetor(FatosGravacao& f) {
  f.setorVenda = db::scalar("SELECT /*PRG# 0263*/ SEQUENCIAL_SETOR_VENDA FROM VARNO_FIN.REGIAO_VENDA\n"
                            " WHERE SEQUENCIAL_REGIAO_VENDA = :R",
                            {{"R", L(f).v("SEQUENCIAL_REGIAO_VENDA")}});
}

// EntidadeAtiva works on ID_ENTIDADE, so the customer code is first translated; carregaAgenteAtivo
// does the same for the agent.
void carregaClienteAtivo(FatosGravacao& f) {
  const double id = numero("SELECT /*PRG# 0263*/ ID_ENTIDADE FROM VARNO_FIN.CLIENTE WHERE CODIGO_CLIENTE = :C",
                           {{"C", L(f).v("CODIGO_CLIENTE")}});
  f.clienteAtivo = common::EntidadeAtiva(id) != 0;
}
void carregaAgenteAtivo(FatosGravacao& f) {
  const double id = numero("SELECT /*PRG# 0263*/ ID_ENTIDADE FROM VARNO_FIN.REPRESENTANTE\n"
                           " WHERE CODIGO_REPRESENTANTE = :R",
                           {{"R", L(f).v("CODIGO_REPRESENTANTE")}});
  f.agenteAtivo = common::EntidadeAtiva(id) != 0;
}

// ------------------------------------------------------------------ writes

std::optional<RecusaPedido> gravaNumeroReservado(const FatosGravacao& f) { return GeraRegistroNumeroReservado(f.linha); }

// Runs as the write of DistribuicaoRede, after its decision has passed, and does not refuse.
std::optional<RecusaPedido> apagaDistribuicaoRede(const FatosGravacao& f) {
  db::exec("DELETE /*PRG# 0263*/ FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE WHERE SEQUENCIAL_PEDIDO = :P",
           {{"P", L(f).v("SEQUENCIAL_PEDIDO")}});
  return std::nullopt;
}

// ------------------------------------------------------------------ decisions

std::optional<RecusaPedido> verificaEndereco(const std::optional<EnderecoCliente>& e, const QString& semCep,
                                       const QString& semCidade) {
  // No address row passes; only a row that was found and is incomplete is refused.
  if (!e) return std::nullopt;
  // The tests follow the chain from postal code to city to IBGE code, so the user is told of the
  // first missing link. A postal code made only of blanks counts as missing.
  if (e->cep.isNull() || txt(e->cep).trimmed().isEmpty()) return recusa(MsgKind::Warning, semCep);
  // semCidade ends in "CEP: ", and the postal code is added to it here.
  if (e->idCidade.isNull()) return recusa(MsgKind::Warning, semCidade + txt(e->cep));
  if (e->ibge.isNull())
    return recusa(MsgKind::Warning,
                  QString::fromUtf8("Verifique o cadastro de cidade!\rCódigo do município no IBGE não informado!\r"
                                    "Cidade: ") +
                      txt(e->idCidade) + " - " + txt(e->descricao));
  return std::nullopt;
}

using V = std::optional<RecusaPedido>;
// Stands for "no objection" in the decisions. The lambdas that return both this and a RecusaPedido
// state V as their return type, since the two types differ and could not be deduced together.
const V passa = std::nullopt;

// The rule book, in the order the rules run.
const RegraGravacao kRegras[] = {
    {"CategoriaAtiva", [](const FatosGravacao& f) { return inserindo(f) || mudouCategoria(f); },
     carregaCategoriaAtiva,
     [](FatosGravacao& f) -> V {
       // ValidaCategoriaPedido has told the user why.
       if (f.categoriaValida) return passa;
       RecusaPedido r = recusa(MsgKind::Error, QString(), CampoPedido::Categoria);
       // The refusal still stops the save and moves the focus; silencioso only keeps a second box
       // from showing.
       r.silencioso = true;
       return r;
     },
     nullptr},

    {"TipoFrete", nullptr, nullptr,
     [](FatosGravacao& f) -> V {
       // Worked out again on each save that gets this far, so a value already on the row is
       // replaced: modality 2 stores F, modality 0 or none stores C.
       f.linha.set("TIPO_FRETE", db::Value(TipoFrete(L(f).v("CODIGO_MODALIDADE_FRETE")).toStdString()));
       return passa;
     },
     nullptr},

    // Every item's tax group has a row for the new category and the customer's destination.
    {"GrupoIcmsDosItens",
     [](const FatosGravacao& f) {
       // Only a change of category on an existing order is checked, and a blank category is left
       // out because there would be nothing to look up.
       return editando(f) && !L(f).s("SEQUENCIAL_CATEGORIA_PEDIDO").trimmed().isEmpty() && mudouCategoria(f);
     },
     carregaItensSemGrupoIcms,
     [](FatosGravacao& f) -> V {
       if (f.itensSemGrupoIcms.isEmpty()) return passa;
       RecusaPedido r = recusa(MsgKind::Warning,
                         QString::fromUtf8("Operação cancelada! Os seguintes itens não possuem grupo de icms informado "
                                           "para a categoria ") +
                             inteiro(categoria(f)) + " e destino " + L(f).s("CODIGO_REGIAO_UF") +
                             "\r\nGrupo ICMS: " + f.grupoIcms + "\r\nProdutos: \r\n" + f.itensSemGrupoIcms.join("\r\n"));
       r.titulo = f.ctx.tituloLista;
       return r;
     },
     nullptr},

    // The addresses of the customer's entity and of the customer lead to a city with its IBGE code.
    {"EnderecoDaEntidade", temCliente, carregaEnderecoEntidade,
     [](FatosGravacao& f) {
       // The second text is only a beginning: verificaEndereco adds the postal code to it when the
       // city is missing.
       return verificaEndereco(
           f.enderecoEntidade, QString::fromUtf8("Verifique o cadastro de entidade!\rCEP da entidade do cliente não informado!"),
           QString::fromUtf8("Verifique o cadastro de CEP!\rCidade não informada para o CEP da entidade do cliente!\rCEP: "));
     },
     nullptr},
    {"EnderecoDoCliente", temCliente, carregaEnderecoCliente,
     [](FatosGravacao& f) {
       return verificaEndereco(
           f.enderecoCliente,
           QString::fromUtf8("Verifique o detalhe do cliente no cadastro de entidade!\rCEP do cliente não informado!"),
           QString::fromUtf8("Verifique o cadastro de CEP!\rCidade não informada para o CEP do cliente!\rCEP: "));
     },
     nullptr},

    // An order without a region takes the customer's.
    {"RegiaoDeVenda",
     [](const FatosGravacao& f) {
       // Both null and 0 count as no region; a region already on the order is kept even when the
       // customer's differs.
       return L(f).v("SEQUENCIAL_REGIAO_VENDA").isNull() || L(f).f("SEQUENCIAL_REGIAO_VENDA") == 0;
     },
     carregaRegiaoCliente,
     [](FatosGravacao& f) -> V {
       // The box is only informative, but a returned refusal stops the save whatever its kind.
       if (f.regiaoCliente.isNull()) return recusa(MsgKind::Information, MensagemClienteSemRegiao());
       // From here on the region rules and SetorVenda see this region, which is why this rule
       // comes before them.
       f.linha.set("SEQUENCIAL_REGIAO_VENDA", f.regiaoCliente);
       return passa;
     },
     nullptr},

    // A reserved invoice number needs its series; the order's reservation is then rewritten.
    {"NumeroReservado", [](const FatosGravacao& f) { return f.ctx.reservaNumeroNota; }, nullptr,
     [](FatosGravacao& f) -> V {
       // Only a number above 0 calls for a series. The write of this rule runs after this test
       // passes, so a number without its series does not reach GeraRegistroNumeroReservado.
       if (L(f).f("NUMERO_RESERVADO_NOTA") > 0 && L(f).vazio("SERIE_RESERVADO_NOTA"))
         return recusa(MsgKind::Warning, QString::fromUtf8("O Campo Número Nota  Fiscal Reservado foi preenchido e o "
                                                           "campo série está vazio! Por Favor Verifique!"));
       return passa;
     },
     gravaNumeroReservado},

    {"RegiaoDoUsuario", porRegiao, carregaRegiaoPermitida,
     [](FatosGravacao& f) -> V {
       if (f.regiaoPermitida) return passa;
       return recusa(MsgKind::Error, QString::fromUtf8("Região de Venda não permitida para o usuário! "));
     },
     nullptr},

    // Companies that enter orders by team: a team of the user, with the agent among its members.
    {"EquipeDeVenda", nullptr, carregaEquipe,
     [](FatosGravacao& f) -> V {
       // Outside team entry the team's id is cleared on each save, so an id left from before does
       // not stay on the order.
       if (!porEquipe(f)) {
         f.linha.set("ID_EQUIPE_VENDA", db::Value());
         return passa;
       }
       // Must come before the test of f.equipe: with no team typed the loader returns early and
       // has not looked for one.
       if (L(f).vazio("CODIGO_EQUIPE_VENDA"))
         return recusa(MsgKind::Information,
                       QString::fromUtf8("Atenção! É Obrigatório informar a Equipe de Venda. Por favor verifique."));
       if (!f.equipe)
         return recusa(MsgKind::Information,
                       QString::fromUtf8("O usuário \"") + f.usuario +
                           QString::fromUtf8("\" não possui permissão de cadastro de pedidos\r\n"
                                             "na Equipe de Venda informada ou a equipe de venda não existe.\r\n\r\n"
                                             "Informe uma Equipe de Venda válida!"),
                       CampoPedido::EquipeVenda);
       // The id and description go on the row before the agent is checked, so they are already
       // there when the agent is refused.
       f.linha.set("ID_EQUIPE_VENDA", f.equipe->id);
       f.linha.set("DESCRICAO_EQUIPE_VENDA", f.equipe->descricao);
       if (f.agenteDaEquipe) return passa;
       return recusa(MsgKind::Warning,
                     QString::fromUtf8("Este representante não existe ou não está relacionado\rcom a Equipe de Venda "
                                       "informada !"),
                     CampoPedido::Agente);
     },
     nullptr},

    // Another open order of the customer for the same delivery day is asked about.
    {"EntregaDuplicada",
     [](const FatosGravacao& f) { return f.ctx.validarDuplicidade == 1 && !L(f).v("DATA_ENTREGA").isNull(); },
     carregaPedidoDuplicado,
     [](FatosGravacao& f) -> V {
       if (!f.duplicado) return passa;
       RecusaPedido r = recusa(MsgKind::Confirmation,
                         QString::fromUtf8("Esse cliente já possui pedido para a entrega no dia ") +
                             dia(f.duplicado->entrega) + QString::fromUtf8(". Este pedido foi digitado em ") +
                             dia(f.duplicado->digitacao) + QString::fromUtf8("! Deseja continuar?"));
       // Turns the refusal into a question. ValidaGravacaoPedido asks it, and the save goes on
       // after a Yes.
       r.confirmacao = true;
       return r;
     },
     nullptr},

    // Blocked customer and consignment customer (card orders are paid at once).
    {"ClienteBloqueado", semCartao, carregaBloqueioCliente,
     [](FatosGravacao& f) -> V {
       // Only a row of type B blocks; another type in the row that was read lets the customer
       // pass.
       if (!f.bloqueioCliente || f.bloqueioCliente->tipo != "B") return passa;
       return recusa(MsgKind::Error, QString::fromUtf8("Não é possível realizar esta operação com um Cliente Bloqueado!"));
     },
     nullptr},
    {"RemessaNegativada", semCartao, carregaBloqueioRemessa,
     [](FatosGravacao& f) -> V {
       // The consignment customer stops the save only when blocked for motive 7. With type B and
       // motive 3 the order passes here, while the order's own customer would be refused for any
       // motive.
       if (!f.bloqueioRemessa || f.bloqueioRemessa->tipo != "B" || f.bloqueioRemessa->motivo != 7) return passa;
       return recusa(MsgKind::Error, QString::fromUtf8("Não é possível gravar o Pedido porque o Cliente da Nota de "
                                                       "Remessa está \"NEGATIVADO - INATIVO NA SEFAZ\"!"));
     },
     nullptr},

    {"ClienteDoRepresentante", nullptr, carregaClienteDoRepresentante,
     [](FatosGravacao& f) -> V {
       if (f.clienteDoRepresentante) return passa;
       return recusa(MsgKind::Error, QString::fromUtf8("Esse Cliente não é deste Representante!"));
     },
     nullptr},

    // Price table: its key from the number, not blocked, the agent's or the customer's.
    {"ChaveTabelaPreco", nullptr, carregaChaveTabela,
     [](FatosGravacao& f) -> V {
       // The key is replaced on each save that gets here, so it follows the number even when only
       // the number was edited. The two rules below search by this key and must stay after this
       // one.
       f.linha.set("SEQUENCIAL_TABELA_PRECO", f.chaveTabela);
       return passa;
     },
     nullptr},
    {"TabelaBloqueada", nullptr, carregaSituacaoTabela,
     [](FatosGravacao& f) -> V {
       // Only B refuses; a table with no status gives an empty text and passes.
       if (f.situacaoTabela != "B") return passa;
       return recusa(MsgKind::Error, QString::fromUtf8("Não é possível realizar esta operação com uma Tabela Bloqueada!"));
     },
     nullptr},
    {"TabelaDoRepresentante", [](const FatosGravacao& f) { return f.ctx.tabelaAlteravel; }, carregaTabelaDoAgente,
     [](FatosGravacao& f) -> V {
       if (f.tabelaDoAgenteOuCliente) return passa;
       return recusa(MsgKind::Warning, QString::fromUtf8("Essa Tabela de Preço não pertence a este Representante!"));
     },
     nullptr},

    // Payment condition: its key, authorised for the customer's situation, with instalments, of the table.
    {"ChaveCondicaoPagamento", nullptr, carregaChaveCondicao,
     [](FatosGravacao& f) -> V {
       // The rules below on customer, instalments and table, the species check and the commercial
       // agreement all read this key, so it has to be settled first.
       f.linha.set("SEQUENCIAL_CONDICAO_PAGAMENTO", f.chaveCondicao);
       return passa;
     },
     nullptr},
    {"CondicaoDoCliente", nullptr, carregaCondicaoDoCliente,
     [](FatosGravacao& f) -> V {
       if (f.condicaoDoCliente) return passa;
       return recusa(MsgKind::Error, QString::fromUtf8("Esta Condição de Pagamento não é autorizada para este Cliente!"));
     },
     nullptr},
    {"ParcelasDaCondicao", nullptr, carregaParcelas,
     [](FatosGravacao& f) -> V {
       if (f.condicaoComParcelas) return passa;
       return recusa(MsgKind::Error, QString::fromUtf8("Esta Condição de Pagamento não possui parcelas cadastradas !"));
     },
     nullptr},
    {"CondicaoDaTabela", nullptr, carregaCondicaoDaTabela,
     [](FatosGravacao& f) -> V {
       if (f.condicaoDaTabela) return passa;
       return recusa(MsgKind::Warning, QString::fromUtf8("Esta Condição de Pagamento não está cadastrada para a "
                                                         "tabela de preço informada !"));
     },
     nullptr},

    // Collection species of the customer (when the editor took it from the customer), else of the
    // agent, allowed with the condition.
    {"EspecieCobranca", [](const FatosGravacao& f) { return f.ctx.buscaEspecieCobrancaVenda == 0; }, carregaEspecie,
     [](FatosGravacao& f) -> V {
       if (f.especiePermitida) return passa;
       // The loader chose its query by the same setting, so the message names the party that was
       // checked. Only the customer's case moves the focus to the species field.
       if (f.ctx.especiePagamentoCliente != 0)
         return recusa(MsgKind::Error,
                       QString::fromUtf8("Essa Espécie Cobrança não é autorizada para este Cliente ou não permitida "
                                         "para a Condição de Pagamento!"),
                       CampoPedido::EspecieCobranca);
       return recusa(MsgKind::Error, QString::fromUtf8("Essa Espécie Cobrança não é desse Representante ou não "
                                                       "permitida para a Condição de Pagamento!"));
     },
     nullptr},

    // Companies that enter orders by region: species of the region, agent of the region, region of the user.
    {"RegrasDaRegiao", porRegiao, carregaRegraRegiao,
     [](FatosGravacao& f) -> V {
       // A region that lists no species accepts any. With 0 listed the order passes; with 3 listed
       // and the order's not among them it is refused.
       if (f.especiesDaRegiao > 0 && !f.especieDaRegiao)
         return recusa(MsgKind::Error, QString::fromUtf8("Espécie de Cobrança não permitida para esta Região de Venda! "));
       // A user who may see all orders still needs an agent of the region, but the user's own
       // region is then asked only without the right to see all regions. With both rights set,
       // regiaoDoUsuario plays no part.
       if (f.ctx.visualizarPedidos != 0) {
         if (!f.agenteDaRegiao)
           return recusa(MsgKind::Information,
                         QString::fromUtf8("Este agente não é permitido para a região do cliente!"));
         if (f.ctx.visualizarRegioes == 0 && !f.regiaoDoUsuario)
           return recusa(MsgKind::Information,
                         QString::fromUtf8("Região de Venda não permitida para o usuário!\rUsuário sem permissão de "
                                           "visualizar todas as regiões de venda"));
         return passa;
       }
       // Without the right to see all orders both conditions must hold, and one message serves for
       // either failure.
       if (f.agenteDaRegiao && f.regiaoDoUsuario) return passa;
       return recusa(MsgKind::Information, QString::fromUtf8("Este não é um agente válido ou \rRegião de Venda não "
                                                             "permitida para o usuário! "));
     },
     nullptr},

    // The category is allowed for the agent and/or the customer (by the company's mode) and for the company.
    {"CategoriaPermitida", nullptr, carregaCategoriaPermitida,
     [](FatosGravacao& f) -> V {
       // Tests that a value is present, not that it is nonzero: an allowed ordinary category holds
       // 0 and must pass.
       if (f.retornoBeneficiamento) return passa;
       static const char* const msgs[] = {
           "Categoria de Pedido inválida para o Agente ou não permitida para a empresa do  Pedido!",
           "Categoria de Pedido inválida para o Cliente ou não permitida para a empresa do  Pedido!",
           "Categoria de Pedido inválida para o Agente/Cliente! ou não permitida para a empresa do  Pedido!"};
       // Mode 0 names the agent and mode 1 the customer; modes 2 and 3 share the third text, so
       // the index stays within the array.
       return recusa(MsgKind::Information, QString::fromUtf8(msgs[f.modoCategoria >= 2 ? 2 : f.modoCategoria]));
     },
     nullptr},

    // The customer (by entity) is the agent's; a return of processed goods needs the third party's stock.
    {"ClienteDoAgente", nullptr, carregaClienteDoAgente,
     [](FatosGravacao& f) -> V {
       if (!f.clienteDoAgente)
         return recusa(MsgKind::Information, QString::fromUtf8("Este Cliente não pertence ao Agente informado! "));
       // almoxarifadoTerceiro is loaded only for a category that returns 1, so the same test
       // guards its use here.
       if (f.retornoBeneficiamento == 1.0 && !f.almoxarifadoTerceiro)
         return recusa(MsgKind::Error,
                       QString::fromUtf8("Não existe almoxarifado cadastrado com o tipo 'Estoque de Terceiro' para o "
                                         "terceiro ") +
                           inteiro(L(f).f("CODIGO_ENTIDADE_CLIENTE")) + " - " + f.razaoTerceiro);
       return passa;
     },
     nullptr},

    // Once shipping began the category keeps its entry-consistency setting.
    {"CategoriaAposExpedicao",
     [](const FatosGravacao& f) {
       // The status is compared as text, accents included, so a change in the wording of
       // SITUACAO_PED would switch this rule off.
       const QString situacao = L(f).s("SITUACAO_PED");
       return editando(f) && mudouCategoria(f) &&
              (situacao == "Expedido" || situacao == QString::fromUtf8("Em Expedição"));
     },
     carregaConsistenciaEntrada,
     [](FatosGravacao& f) -> V {
       // The category itself may change as long as the setting stays equal: from a category with 1
       // to another with 1 passes, from 0 to 1 is refused.
       if (f.consistenciaAnterior == f.consistenciaNova) return passa;
       const auto it = L(f).antigo.find("SEQUENCIAL_CATEGORIA_PEDIDO");
       const double anterior = it == L(f).antigo.end() ? 0 : it->second.asFloat();
       return recusa(MsgKind::Information,
                     QString::fromUtf8("Não é permitido alterar a Categoria Pedido ") + inteiro(anterior) +
                         " para categoria " + inteiro(categoria(f)) +
                         QString::fromUtf8(", pois divergem no parâmetro Gera Consistência Entrada.\r\n"
                                           "Informe uma categoria com o parâmetro Gera Consistência Entrada, "
                                           "parametrizado conforme a categoria anterior, ou caso \r\n"
                                           "seja necessário gere um novo pedido com a categoria desejada, e transfira "
                                           "as caixas expedidas pelo programa de \"Exportação Produtos Expedidos\"."));
     },
     nullptr},

    // The credit limit is asked only when the value, the customer or the category changed.
    {"LimiteCredito",
     [](const FatosGravacao& f) {
       // A new order with a zero total has nothing to weigh against the limit. In an edit, a
       // change of customer or category counts as well as one of value, since the check depends on
       // all three.
       return (inserindo(f) && L(f).f("VALOR_TOTAL") != 0) ||
              (editando(f) && (L(f).mudou("VALOR_TOTAL") || L(f).mudou("CODIGO_CLIENTE") || mudouCategoria(f)));
     },
     carregaLimiteCredito,
     [](FatosGravacao& f) -> V {
       if (!f.ultrapassouCredito) return passa;
       return advertencia(QString::fromUtf8("Valor do Pedido Ultrapassou o limite de Crédito do Cliente !"));
     },
     nullptr},
    {"LimitePedido", nullptr, carregaLimitePedido,
     [](FatosGravacao& f) -> V {
       // This rule has no condition, so the per-order limit is asked again even when the value did
       // not change, unlike the credit limit above.
       if (!f.ultrapassouLimitePedido) return passa;
       return advertencia(QString::fromUtf8("Valor do Pedido Ultrapassou o limite por pedido do Cliente !"));
     },
     nullptr},

    {"Descontos", nullptr, nullptr,
     [](FatosGravacao& f) {
       return VerificaDescontos(L(f).f("DESCONTO_PROMOCIONAL"), L(f).f("DESCONTO_ESPECIAL"),
                                L(f).f("DESCONTO_DUPLICATA"), f.ctx.promocionalAte, f.ctx.especialAte,
                                f.ctx.financeiroAte);
     },
     nullptr},

    {"LocalEntrega", nullptr, nullptr,
     [](FatosGravacao& f) -> V {
       // The combo's choice replaces the row's value on each save that gets here; with no place
       // chosen the column becomes null.
       f.linha.set("SEQUENCIAL_LOCAL_ENTREGA", f.ctx.localEntrega);
       return passa;
     },
     nullptr},

    // A customer with sections takes only one of them; otherwise the order has none.
    {"SecaoComercial", nullptr, carregaSecoes,
     [](FatosGravacao& f) -> V {
       const bool comSecao = !L(f).v("ID_SECAO_COMERCIAL").isNull();
       // With 2 sections registered and another one on the order, the save is refused. An order
       // without a section passes even though the customer has some.
       if (f.secoesDoCliente > 0 && comSecao && !f.secaoDoCliente)
         return recusa(MsgKind::Error, QString::fromUtf8("Seção inválida para o cliente informado !"));
       // A section is dropped, not refused, when the customer has none registered: 0 sections and
       // a typed section 5 save as null.
       if (f.secoesDoCliente == 0 || !comSecao) f.linha.set("ID_SECAO_COMERCIAL", db::Value());
       return passa;
     },
     nullptr},

    // SUFRAMA validity when the category checks it (an empty date counts as past).
    {"Suframa", nullptr, carregaSuframa,
     [](FatosGravacao& f) -> V {
       if (!f.validaSuframa || f.suframa.isEmpty() || !f.suframaVencida) return passa;
       // This is the rule that ends with the flag true: its verdict carries invalidaCategoria, so
       // the caller can have the category asked again.
       return recusa(MsgKind::Error, QString::fromUtf8("A data de validade SUFRAMA deste cliente venceu dia ") +
                                         dia(f.validadeSuframa) +
                                         QString::fromUtf8("!\r\nAtualize o cadastro do Cliente ou escolha outra "
                                                           "Categoria de Pedido que não valide clientes suframa."));
     },
     nullptr, true},

    // An order grouped by the order-grouping program is not changed any more.
    {"PedidoAgrupado",
     [](const FatosGravacao& f) {
       // All four conditions must hold. The global setting is a text and is compared with "1",
       // while the order's own mark is a number.
       return editando(f) && !f.ctx.modificaItem && L(f).f("PEDIDO_PLATAFORMA") == 1 &&
              f.ctx.utilizaPedidoPlataforma == "1";
     },
     carregaAgrupamento,
     [](FatosGravacao& f) -> V {
       // Both facts are needed to refuse: 2 and 1 stop the save, while 2 and 0 or 0 and 1 let it
       // pass.
       if (f.agrupadoDistribuicao == 0 || f.agrupadoNota != 1) return passa;
       return recusa(MsgKind::Error, QString::fromUtf8("Alteração não permitida! O Pedido já foi agrupado pelo "
                                                       "programa de Agrupamento de Pedidos!"));
     },
     nullptr},

    // An invoiced order whose invoice went to the tax authority keeps its status.
    {"FaturadoTransmitido", [](const FatosGravacao& f) { return editando(f) && L(f).mudou("SITUACAO"); },
     carregaFaturadoTransmitido,
     [](FatosGravacao& f) -> V {
       if (!f.faturadoTransmitido) return passa;
       return recusa(MsgKind::Error, QString::fromUtf8("Alteração não permitida! O Pedido já foi faturado e a Nota "
                                                       "Fiscal transmitida!"));
     },
     nullptr},

    // The port of origin of an indirect export exists.
    {"PortoExportacao",
     [](const FatosGravacao& f) {
       // A missing port passes here; the rule only checks that a port already given exists.
       return f.ctx.pedidoExportacao && f.ctx.itensPedido > 0 && !L(f).v("SEQUENCIAL_PORTO").isNull();
     },
     carregaPorto,
     [](FatosGravacao& f) -> V {
       // exportacaoIndireta is tested first because portoExiste is not loaded for other
       // categories.
       if (!f.exportacaoIndireta || f.portoExiste) return passa;
       return recusa(MsgKind::Warning,
                     QString::fromUtf8("ATENÇÃO: O campo Porto de Origem na aba Exportação precisa ser preenchido com "
                                       "um valor válido! Por favor verifique."),
                     CampoPedido::Porto);
     },
     nullptr},

    // Tax-registry status of the customer and of the consignment customer (never stops the save).
    {"SituacaoRegistroCliente",
     [](const FatosGravacao& f) { return inserindo(f) || L(f).mudou("CODIGO_CLIENTE") || mudouCategoria(f); },
     consultaRegistroCliente,
     [](FatosGravacao& f) -> V {
       if (!f.situacaoSefaz) return passa;
       // The letter and its text are written together so that the row does not show a description
       // of another status.
       f.linha.set("SITUACAO_SINTEGRA", db::Value(f.situacaoSefaz->toStdString()));
       f.linha.set("DESCRICAO_SITUACAO_SINTEGRA", db::Value(TextoSituacaoSefaz(*f.situacaoSefaz).toStdString()));
       // Kept apart from the row: this tells the editor what to show, and when it stays empty the
       // editor leaves its display as it is.
       f.tela.situacaoSefaz = f.situacaoSefaz;
       return passa;
     },
     nullptr},
    {"SituacaoRegistroRemessa",
     [](const FatosGravacao& f) {
       // When none of these changed the stored status stays, and the save is spared another
       // outside request.
       return inserindo(f) || L(f).mudou("CODIGO_CLIENTE_REMESSA") || mudouCategoria(f);
     },
     consultaRegistroRemessa, aplicaRegistroRemessa, nullptr},

    // An order entered from the re-invoicing screen is marked as such, and needs its team.
    {"OrigemPedido", nullptr, nullptr,
     [](FatosGravacao& f) -> V {
       // Other origins leave the column as it is, so an order already marked R stays marked when
       // it is edited from another screen.
       if (f.ctx.origem == "BO") f.linha.set("ORIGEM", db::Value("R"));
       return passa;
     },
     nullptr},
    {"EquipeDoRefaturado", nullptr, nullptr,
     [](FatosGravacao& f) -> V {
       if (porEquipe(f) && L(f).s("ORIGEM") == "R" && L(f).vazio("CODIGO_EQUIPE_VENDA"))
         return recusa(MsgKind::Warning, QString::fromUtf8("Atenção! Informe a Equipe de Venda!"));
       return passa;
     },
     nullptr},

    // The commercial agreement follows the company, parties, species, condition and section.
    {"AcordoComercial",
     [](const FatosGravacao& f) {
       // These are the six values carregaAcordo searches by; one added to that query has to be
       // added here too, or a change to it would leave the old agreement on the order. The rule
       // also has to follow those that settle the condition key and the section, whose changes it
       // must notice.
       for (const char* c : {"CODIGO_EMPRESA", "CODIGO_CLIENTE", "CODIGO_REPRESENTANTE", "ID_ESPECIE_COBRANCA",
                             "SEQUENCIAL_CONDICAO_PAGAMENTO", "ID_SECAO_COMERCIAL"})
         if (L(f).mudou(c)) return true;
       return inserindo(f);
     },
     carregaAcordo,
     [](FatosGravacao& f) -> V {
       // With no agreement both columns are cleared, so the terms of an earlier combination do not
       // stay on the order.
       f.linha.set("CONDICAO_DESCONTO_VALOR", f.acordo ? f.acordo->first : db::Value());
       f.linha.set("CONDICAO_DESCONTO_ACRESCER", f.acordo ? f.acordo->second : db::Value());
       return passa;
     },
     nullptr},

    {"NotaDevolucao", nullptr, nullptr,
     [](FatosGravacao& f) -> V {
       if (!f.ctx.exigeNotaDevolucao || !L(f).vazio("NOTA_DEVOLUCAO")) return passa;
       return recusa(MsgKind::Error,
                     QString::fromUtf8("Atenção! Categoria utilizada exige que a nota de devolução seja informada! Por "
                                       "Favor verifique!"),
                     CampoPedido::NotaDevolucao);
     },
     nullptr},

    {"SetorVenda", [](const FatosGravacao& f) { return L(f).f("SEQUENCIAL_REGIAO_VENDA") != 0; }, carregaSetor,
     [](FatosGravacao& f) -> V {
       // Follows the region on each save, so a sector from a previous region is replaced.
       f.linha.set("SEQUENCIAL_SETOR_VENDA", f.setorVenda);
       return passa;
     },
     nullptr},

    // Store distribution switched off: its rows go (a new order had it off).
    {"DistribuicaoRede",
     [](const FatosGravacao& f) {
       // Stays 0 for a new order or when the old value is absent, and the rule is then skipped.
       // Only a change from 1 to 0 deletes the rows; 0 to 0 and 1 to 1 leave them alone.
       double antes = 0;
       const auto it = L(f).antigo.find("DISTRIBUICAO_REDE");
       if (editando(f) && it != L(f).antigo.end()) it->second.toFloat(antes);
       return L(f).f("DISTRIBUICAO_REDE") == 0 && antes == 1;
     },
     nullptr, [](FatosGravacao&) { return passa; }, apagaDistribuicaoRede},

    // The export layouts 3 and 5 need the delivery date.
    {"DataEntregaObrigatoria", nullptr, nullptr,
     [](FatosGravacao& f) -> V {
       // With layout 3 and no date the save is refused; with layout 4, or with any date given, it
       // passes.
       if ((f.ctx.layoutExportacao != 3 && f.ctx.layoutExportacao != 5) || !L(f).v("DATA_ENTREGA").isNull())
         return passa;
       return recusa(MsgKind::Information, QString::fromUtf8("É necessário informar a data de entrega!"),
                     CampoPedido::DataEntrega);
     },
     nullptr},

    {"ClienteAtivo", temCliente, carregaClienteAtivo,
     [](FatosGravacao& f) -> V {
       if (f.clienteAtivo) return passa;
       return recusa(MsgKind::Error, QString::fromUtf8("Atenção! Esse Cliente encontra-se inativado no Sistema. "
                                                       "Verificar o Cadastro de Entidades! "));
     },
     nullptr},
    {"AgenteAtivo", nullptr, carregaAgenteAtivo,
     [](FatosGravacao& f) -> V {
       if (f.agenteAtivo) return passa;
       return recusa(MsgKind::Error, QString::fromUtf8("Atenção! Esse Agente encontra-se inativado no Sistema. "
                                                       "Verificar o Cadastro de Entidades! "));
     },
     nullptr},

    {"CobrancaFrete", nullptr, nullptr,
     [](FatosGravacao& f) { return VerificaCobrancaFrete(L(f).v("CODIGO_MODALIDADE_FRETE"), L(f).v("COBRAR_FRETE_VENDA")); },
     nullptr},
};

}  // namespace

// A view of the static table itself, so it stays valid for the whole run and lists the rules in
// the order they are applied.
std::span<const RegraGravacao> RegrasGravacao() { return kRegras; }

// Finds one rule by its exact name, so that it can be run alone. An unknown name throws, because
// the returned reference has no way to say "not found".
const RegraGravacao& RegraGravacaoPorNome(std::string_view nome) {
  for (const RegraGravacao& r : kRegras)
    if (nome == r.nome) return r;
  throw std::invalid_argument("no order save rule named " + std::string(nome));
}

// For each rule in order: test its condition, load its facts, decide, ask the user if it is a
// question, then write. The verdict holds the first refusal with the name of its rule. perguntaSim
// is called only for refusals marked confirmacao and must return true for Yes.
VereditoGravacao ValidaGravacaoPedido(FatosGravacao& f, const std::function<bool(const RecusaPedido&)>& perguntaSim) {
  for (const RegraGravacao& regra : kRegras) {
    // A skipped rule neither loads nor writes, so its facts keep whatever they held; a later rule
    // must not count on them.
    if (regra.aplica && !regra.aplica(f)) continue;
    if (regra.carrega) regra.carrega(f);
    std::optional<RecusaPedido> r = regra.verifica(f);
    // Yes drops the refusal, so the rule's write still runs and the next rules follow. No keeps it
    // but makes it silent, since the user has already seen the text as a question.
    if (r && r->confirmacao) {
      if (perguntaSim(*r)) r.reset();
      else r->silencioso = true;
    }
    // The write waits until the decision has passed and may itself refuse, as when a reserved
    // invoice number belongs to another order; that refusal is returned under the same rule's
    // name.
    if (!r && regra.grava) r = regra.grava(f);
    // Stops at the first refusal. What earlier rules changed on the row or wrote to the database
    // is not undone here.
    if (r) return {std::move(r), regra.nome, regra.invalidaCategoria};
  }
  // No rule objected: the verdict has no refusal, and f.linha holds the values the rules worked
  // out.
  return {};
}

// Refreshes the consignment status apart from a save, using the same two functions as the rule
// SituacaoRegistroRemessa but without its test for a changed customer or category. The loader must
// run before the other, which only copies its results.
bool ConsultaRemessa(LinhaPedido& linha, const ContextoGravacao& ctx) {
  FatosGravacao f{linha, ctx};
  consultaRegistroRemessa(f);
  aplicaRegistroRemessa(f);
  // Hands the row back with SITUACAO_SEFAZ_REMESSA updated; the two calls set no other column.
  linha = std::move(f.linha);
  // Reading the optional directly is valid because aplicaRegistroRemessa has just set it.
  return *f.tela.painelRemessa;
}

}  // namespace varno::orders
