#include "orders/RegrasPedido.h"

#include <cmath>

#include "common/RotinasBanco.h"
#include "orders/RegrasPedido_Sql.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace varno::orders {

namespace {

using ui::MsgKind;

Recusa recusa(MsgKind tipo, const QString& mensagem, CampoPedido foco = CampoPedido::Nenhum) {
  Recusa r;
  r.tipo = tipo;
  r.mensagem = mensagem;
  r.foco = foco;
  return r;
}

QString txt(const db::Value& v) { return v.isNull() ? QString() : QString::fromStdString(v.asString()); }
QString inteiro(double v) { return QString::number(static_cast<long long>(std::llround(v))); }
QString dia(const db::Value& v) {
  if (v.isNull()) return QString();
  if (v.type() != db::FieldType::DateTime) return txt(v);
  return QString::fromStdString(v.asDateTime().format("dd/mm/yyyy"));
}

double numero(const std::string& sql, const db::ParamValues& ps) { return db::scalar(sql, ps).asFloat(); }

struct Endereco {
  db::Value cep, idCidade, descricao, ibge;
};
std::optional<Endereco> leEndereco(const char* sql, const db::Value& cliente) {
  return db::withQuery([&](db::Query& q) -> std::optional<Endereco> {
    q.sql().setText(sql);
    q.paramByName("CODIGO_CLIENTE").setValue(cliente);
    q.open();
    if (q.isEmpty()) return std::nullopt;
    q.last();
    return Endereco{q.fieldByName("CEP").value(), q.fieldByName("ID_CIDADE").value(),
                    q.fieldByName("DESCRICAO").value(), q.fieldByName("CODIGO_MUNICIPIO_IBGE").value()};
  });
}

std::optional<Recusa> verificaEndereco(const std::optional<Endereco>& e, const QString& semCep,
                                       const QString& semCidade) {
  if (!e) return std::nullopt;
  if (e->cep.isNull() || txt(e->cep).trimmed().isEmpty()) return recusa(MsgKind::Warning, semCep);
  if (e->idCidade.isNull()) return recusa(MsgKind::Warning, semCidade + txt(e->cep));
  if (e->ibge.isNull())
    return recusa(MsgKind::Warning,
                  QString::fromUtf8("Verifique o cadastro de cidade!\rCódigo do município no IBGE não informado!\r"
                                    "Cidade: ") +
                      txt(e->idCidade) + " - " + txt(e->descricao));
  return std::nullopt;
}

// TIPO and TIPO_MOTIVO of the latest blocking row of a customer.
std::optional<std::pair<QString, double>> ultimoBloqueio(const db::Value& cliente) {
  if (cliente.isNull()) return std::nullopt;
  return db::withQuery([&](db::Query& q) -> std::optional<std::pair<QString, double>> {
    q.sql().setText(sql::kUltimoBloqueio);
    q.paramByName("CODIGO_CLIENTE").setValue(cliente);
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return std::make_pair(txt(q.fieldByName("TIPO").value()), q.fieldByName("TIPO_MOTIVO").asFloat());
  });
}

db::Value primeiroValor(const char* sql, const db::ParamValues& ps) {
  return db::withQuery([&](db::Query& q) {
    q.sql().setText(sql);
    for (const auto& [n, v] : ps) q.paramByName(n).setValue(v);
    q.open();
    return q.isEmpty() ? db::Value() : q.field(0).value();
  });
}

}  // namespace

// ------------------------------------------------------------------ the row

LinhaPedido LinhaPedido::de(const db::Dataset& d) {
  LinhaPedido l;
  l.inserindo = d.state() == db::DatasetState::Insert;
  for (const db::Field* f : d.fields()) {
    l.atual[f->fieldName()] = f->value();
    l.antigo[f->fieldName()] = l.inserindo ? db::Value() : f->oldValue();
  }
  return l;
}

void LinhaPedido::aplicaEm(db::Dataset& d) const {
  for (const auto& [coluna, valor] : atual) {
    db::Field* f = d.findField(coluna);
    if (f && !MesmoValor(f->value(), valor)) f->setValue(valor);
  }
}

db::Value LinhaPedido::v(const std::string& coluna) const {
  auto it = atual.find(coluna);
  return it == atual.end() ? db::Value() : it->second;
}
double LinhaPedido::f(const std::string& coluna) const {
  const db::Value x = v(coluna);
  double r = 0;
  return x.toFloat(r) ? r : 0;
}
QString LinhaPedido::s(const std::string& coluna) const { return txt(v(coluna)); }
bool LinhaPedido::vazio(const std::string& coluna) const { return s(coluna).trimmed().isEmpty(); }
bool LinhaPedido::mudou(const std::string& coluna) const {
  auto it = antigo.find(coluna);
  return !MesmoValor(v(coluna), it == antigo.end() ? db::Value() : it->second);
}

bool MesmoValor(const db::Value& a, const db::Value& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  double x = 0, y = 0;
  if (a.toFloat(x) && b.toFloat(y)) return x == y;
  return a.asString() == b.asString();
}

// ------------------------------------------------------------------ single rules

QString TipoFrete(const db::Value& modalidade) {
  double m = 0;
  if (!modalidade.toFloat(m)) return QStringLiteral("C");
  return (m == 1 || m == 2 || m == 4) ? QStringLiteral("F") : QStringLiteral("C");
}

std::optional<Recusa> VerificaDescontos(double promocional, double especial, double duplicata, double promocionalAte,
                                        double especialAte, double financeiroAte) {
  if (promocionalAte != 0 && promocional > promocionalAte)
    return recusa(MsgKind::Error, QString::fromUtf8("O desconto promocional informado é maior que o desconto "
                                                    "promocional máximo permitido."));
  if (especialAte != 0 && especial > especialAte)
    return recusa(MsgKind::Error, QString::fromUtf8("O desconto especial informado é maior que o desconto especial "
                                                    "máximo permitido."));
  if (financeiroAte != 0 && duplicata > financeiroAte)
    return recusa(MsgKind::Error, QString::fromUtf8("O desconto financeiro informado é maior que o desconto "
                                                    "financeiro máximo permitido."));
  return std::nullopt;
}

std::optional<Recusa> VerificaCobrancaFrete(const db::Value& modalidade, const db::Value& cobrarFreteVenda) {
  double m = 0, c = 0;
  modalidade.toFloat(m);
  cobrarFreteVenda.toFloat(c);
  if (m != 0 && m != 3 && c == 1)
    return recusa(MsgKind::Error, QString::fromUtf8("Atenção! Só é permitido cobrar frete do cliente caso a "
                                                    "modalidade for ZERO ou TRÊS! "));
  return std::nullopt;
}

QString MensagemClienteSemRegiao() {
  return QString::fromUtf8(" Este cliente não tem uma região de venda cadastrada.\r Cadastre uma região para o "
                           "cliente ou informe uma região \r na tela de seleção de pedidos.");
}

db::DateTime LimiteEntrega(db::DateTime emissao, int dias, const QString& tipoDias,
                           const std::function<db::DateTime(db::DateTime)>& prorroga) {
  const db::DateTime inicio = emissao.date();
  if (tipoDias != "U") return inicio + dias;
  db::DateTime d = inicio;
  for (int i = 0; i < dias; ++i) d = prorroga(d + 1).date();
  return d;
}

std::optional<Recusa> VerificaDataEntrega(const db::Value& emissao, const db::Value& entrega,
                                          const db::Value& diasMaximo, const QString& tipoDias,
                                          const std::function<db::DateTime(db::DateTime)>& prorroga) {
  // Without a configured maximum there is nothing to hold the date against (a missing
  // parameter is not "zero days": it would refuse every delivery after the issue day).
  if (emissao.isNull() || entrega.isNull() || diasMaximo.isNull()) return std::nullopt;
  const int dias = static_cast<int>(diasMaximo.asInteger());
  const db::DateTime e = emissao.asDateTime().date();
  const db::DateTime limite = LimiteEntrega(e, dias, tipoDias, prorroga);
  const db::DateTime ent = entrega.asDateTime().date();
  if (ent > limite || e > ent)
    return recusa(MsgKind::Error, QString::fromUtf8("Data de Entrega ultrapassou o limite permitido de ") +
                                      QString::number(dias) + " dias" +
                                      (tipoDias == "U" ? QString::fromUtf8(" úteis") : QString()) +
                                      QString::fromUtf8("! Verificar o Parametro \"Dias Máximo Entrega\" nos cadastro "
                                                        "de Parametro Comercial!"));
  return std::nullopt;
}

// ------------------------------------------------------------------ tax registry

QString SituacaoRegistro(int resultado, bool registroRespondeu) {
  switch (resultado) {
    case 0:
    case 2: return QStringLiteral("H");
    case 1: return QStringLiteral("B");
    case -1: return registroRespondeu ? QStringLiteral("H") : QStringLiteral("N");
    default: return QStringLiteral("N");
  }
}

QString TextoSituacaoSefaz(const QString& s) {
  if (s == "F") return QString::fromUtf8("HABILITADO PELO USUÁRIO");
  if (s == "H") return QStringLiteral("HABILITADO");
  if (s == "B") return QString::fromUtf8("NÃO HABILITADO - VENDA BLOQUEADA!");
  return QString::fromUtf8("Não foi possível consultar...");
}

QString NomeArquivoRegistro(const QString& cnpj, db::DateTime dia) {
  QString digitos;
  for (QChar c : cnpj)
    if (c.isDigit()) digitos += c;
  return digitos + QString::fromStdString(dia.format("ddmmyyyy")) + ".xml";
}

// ------------------------------------------------------------------ limits

double LimitePorPedido(double limitePedido, double limitePedidoRede) {
  if (limitePedido > 0) return limitePedido;
  if (limitePedido == 0 && limitePedidoRede > 0) return limitePedidoRede;
  return 0;
}

bool ExcedeLimitePedido(double limite, double valorTotal, double valorPendente) {
  return limite > 0 && valorTotal + valorPendente > limite;
}

bool ExcedeLimiteDia(double limite, double totalDia, double valorTotal, double valorPendente) {
  if (limite <= 0) return false;
  const double resta = limite - totalDia;
  if (resta <= 0) return true;
  return resta < valorTotal + valorPendente;
}

bool ExcedeCredito(double bloqueioCategoria, double bloqueioCliente, double valorPendente, double disponivel) {
  return bloqueioCategoria == 1 && bloqueioCliente == 1 && valorPendente > disponivel;
}

AlturasPainelCliente AlturasPainelSituacaoCliente(bool botaoSolicitaVisivel, int alturaBotaoSolicita) {
  AlturasPainelCliente a;
  a.vencimentos = botaoSolicitaVisivel ? 35 : 35 - alturaBotaoSolicita;
  a.situacao = 116;
  return a;
}

int AlturaGrupoSituacaoCliente(bool pagamentoVisivel, int alturaPagamento, bool vencimentosVisivel,
                               int alturaVencimentos) {
  return (pagamentoVisivel ? alturaPagamento : 0) + 168 + (vencimentosVisivel ? alturaVencimentos : 0);
}

// ------------------------------------------------------------------ reserved number

std::optional<Recusa> GeraRegistroNumeroReservado(const LinhaPedido& l) {
  const db::Value pedido = l.v("SEQUENCIAL_PEDIDO");
  db::exec("DELETE /*PRG# 0263*/ FROM VARNO_MAT.INUTILIZACAO_NFE WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
           {{"SEQUENCIAL_PEDIDO", pedido}});
  const double numero = l.f("NUMERO_RESERVADO_NOTA");
  if (l.v("NUMERO_RESERVADO_NOTA").isNull() || numero == 0) return std::nullopt;
  const db::ParamValues chave{{"SERIE", db::Value(l.s("SERIE_RESERVADO_NOTA").toStdString())},
                              {"NUMERO", db::Value(numero)},
                              {"SEQUENCIAL_PEDIDO", db::Value(pedido.asFloat())}};
  auto deOutro = [&]() -> std::optional<Recusa> {
    const bool existe = db::withQuery([&](db::Query& q) {
      q.sql().setText(sql::kReservaDeOutroPedido);
      for (const auto& [n, v] : chave) q.paramByName(n).setValue(v);
      q.open();
      return !q.isEmpty();
    });
    if (!existe) return std::nullopt;
    const QString motivo = txt(primeiroValor(sql::kReservaDeOutroPedido, chave));
    return recusa(MsgKind::Warning, QString::fromUtf8("Numeração de Nota Fiscal Reservada não permitida! ") + motivo +
                                        "! Verifique!");
  };
  if (auto r = deOutro()) return r;
  const double id = common::ProximoSequencial("varno_mat.sq_inutilizacao_nfe");
  try {
    db::exec(sql::kInsereReserva,
             {{"ID", db::Value(id)},
              {"SERIE", db::Value(l.s("SERIE_RESERVADO_NOTA").toStdString())},
              {"NUMERO", db::Value(numero)},
              {"MOTIVO", db::Value(("Numeração Reservada para o Pedido " + inteiro(pedido.asFloat())).toStdString())},
              {"CODIGO_EMPRESA", l.v("CODIGO_EMPRESA")},
              {"SEQUENCIAL_PEDIDO", pedido}});
  } catch (const db::DbError&) {
    // Another order took the number between the test and the insert (the unique key).
    if (auto r = deOutro()) return r;
    throw;
  }
  return std::nullopt;
}

// ------------------------------------------------------------------ consignment customer

void ConsultaRemessa(LinhaPedido& l, const ContextoGravacao& ctx) {
  const double remessa = l.f("CODIGO_CLIENTE_REMESSA");
  const double categoria = l.f("SEQUENCIAL_CATEGORIA_PEDIDO");
  if (remessa > 0 && categoria > 0) {
    const double gera = numero("SELECT /*PRG# 0263*/ NVL(GERAR_NOTA_REMESSA, 0) FROM VARNO_VEN.CATEGORIA_PEDIDO\n"
                               " WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA",
                               {{"CATEGORIA", db::Value(categoria)}});
    const bool consulta = gera == 1 && ctx.ativaConsultaSEFAZ && ctx.ativaConsultaSEFAZ(categoria);
    if (consulta && ctx.consultaSituacaoSefaz)
      l.set("SITUACAO_SEFAZ_REMESSA", db::Value(ctx.consultaSituacaoSefaz(remessa, ctx.empresaCombo).toStdString()));
    else
      l.set("SITUACAO_SEFAZ_REMESSA", db::Value());
    if (ctx.mostraPainelRemessa)
      ctx.mostraPainelRemessa(numero("SELECT /*PRG# 0263*/ COUNT(*) FROM VARNO_FIN.HISTORICO_BLOQUEIO_CLIENTE\n"
                                     " WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE AND TIPO_MOTIVO = 7",
                                     {{"CODIGO_CLIENTE", db::Value(remessa)}}) > 0);
  } else {
    l.set("SITUACAO_SEFAZ_REMESSA", db::Value());
    if (ctx.mostraPainelRemessa) ctx.mostraPainelRemessa(false);
  }
}

// ------------------------------------------------------------------ the rule book

std::optional<Recusa> ValidaGravacaoPedido(LinhaPedido& l, const ContextoGravacao& ctx,
                                           const std::function<bool(const Recusa&)>& perguntaSim) {
  const bool ins = l.inserindo;
  const bool edit = !ins;
  const db::Value cliente = l.v("CODIGO_CLIENTE");
  const auto temCliente = [&] { return !l.v("CODIGO_CLIENTE").isNull() && l.f("CODIGO_CLIENTE") != 0; };
  const QString categoriaTxt = l.s("SEQUENCIAL_CATEGORIA_PEDIDO");
  const double categoria = l.f("SEQUENCIAL_CATEGORIA_PEDIDO");
  const bool mudouCategoria = l.mudou("SEQUENCIAL_CATEGORIA_PEDIDO");

  // Category active (ValidaCategoriaPedido tells the user why itself).
  if (ins || mudouCategoria) {
    if (!common::ValidaCategoriaPedido(categoria)) {
      Recusa r;
      r.silencioso = true;
      r.foco = CampoPedido::Categoria;
      return r;
    }
  }
  // Freight type follows the modality.
  l.set("TIPO_FRETE", db::Value(TipoFrete(l.v("CODIGO_MODALIDADE_FRETE")).toStdString()));

  // Every item's tax group has a row for the new category and the customer's destination.
  if (edit && !categoriaTxt.trimmed().isEmpty() && mudouCategoria) {
    QStringList faltam;
    QString grupo;
    db::withQuery([&](db::Query& q) {
      q.sql().setText(sql::kItensGrupoIcms);
      q.paramByName("DESTINO").setValue(db::Value(l.f("CODIGO_REGIAO_UF")));
      q.paramByName("CATEGORIA").setValue(db::Value(categoria));
      q.paramByName("SEQUENCIAL_PEDIDO").setValue(l.v("SEQUENCIAL_PEDIDO"));
      q.open();
      for (q.first(); !q.eof(); q.next()) {
        grupo = txt(q.fieldByName("CODIGO_GRUPO_ICMS").value());
        if (q.fieldByName("TEM_GRUPO").asFloat() == 0)
          faltam << txt(q.fieldByName("CODIGO_PRODUTO").value()) + " " +
                        txt(q.fieldByName("DESCRICAO").value()).left(20);
      }
    });
    if (!faltam.isEmpty()) {
      Recusa r = recusa(MsgKind::Warning,
                        QString::fromUtf8("Operação cancelada! Os seguintes itens não possuem grupo de icms informado "
                                          "para a categoria ") +
                            inteiro(categoria) + " e destino " + l.s("CODIGO_REGIAO_UF") + "\r\nGrupo ICMS: " + grupo +
                            "\r\nProdutos: \r\n" + faltam.join("\r\n"));
      r.titulo = ctx.tituloLista;
      return r;
    }
  }

  // Addresses of the customer's entity and of the customer lead to a city with its IBGE code.
  if (temCliente()) {
    if (auto r = verificaEndereco(
            leEndereco(sql::kEnderecoEntidadeCliente, cliente),
            QString::fromUtf8("Verifique o cadastro de entidade!\rCEP da entidade do cliente não informado!"),
            QString::fromUtf8("Verifique o cadastro de CEP!\rCidade não informada para o CEP da entidade do "
                              "cliente!\rCEP: ")))
      return r;
    if (auto r = verificaEndereco(
            leEndereco(sql::kEnderecoCliente, cliente),
            QString::fromUtf8("Verifique o detalhe do cliente no cadastro de entidade!\rCEP do cliente não informado!"),
            QString::fromUtf8("Verifique o cadastro de CEP!\rCidade não informada para o CEP do cliente!\rCEP: ")))
      return r;
  }

  // Sales region: the customer's when the order has none.
  if (l.v("SEQUENCIAL_REGIAO_VENDA").isNull() || l.f("SEQUENCIAL_REGIAO_VENDA") == 0) {
    const db::Value r = db::scalar("SELECT /*PRG# 0263*/ SEQUENCIAL_REGIAO_VENDA FROM VARNO_FIN.CLIENTE\n"
                                   " WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE",
                                   {{"CODIGO_CLIENTE", cliente}});
    if (r.isNull()) return recusa(MsgKind::Information, MensagemClienteSemRegiao());
    l.set("SEQUENCIAL_REGIAO_VENDA", r);
  }
  const db::Value regiao = l.v("SEQUENCIAL_REGIAO_VENDA");

  // Reserved invoice number.
  if (ctx.numeroReservadoVisivel) {
    if (l.f("NUMERO_RESERVADO_NOTA") > 0 && l.vazio("SERIE_RESERVADO_NOTA"))
      return recusa(MsgKind::Warning, QString::fromUtf8("O Campo Número Nota  Fiscal Reservado foi preenchido e o "
                                                        "campo série está vazio! Por Favor Verifique!"));
    if (auto r = GeraRegistroNumeroReservado(l)) return r;
  }

  // Region allowed for the user.
  if (ctx.filtroDigitacao == "R") {
    if (numero(sql::kRegiaoPermitida, {{"REGIAO", regiao}, {"TODAS", db::Value(ctx.visualizarPedidos != 0 ? 1 : 0)}}) ==
        0)
      return recusa(MsgKind::Error, QString::fromUtf8("Região de Venda não permitida para o usuário! "));
  }

  // Sales team.
  if (ctx.filtroDigitacao != "E") {
    l.set("ID_EQUIPE_VENDA", db::Value());
  } else {
    const QString equipe = l.s("CODIGO_EQUIPE_VENDA").trimmed();
    if (equipe.isEmpty())
      return recusa(MsgKind::Information,
                    QString::fromUtf8("Atenção! É Obrigatório informar a Equipe de Venda. Por favor verifique."));
    double codigoEquipe = 0;
    const bool numerica = l.v("CODIGO_EQUIPE_VENDA").toFloat(codigoEquipe);
    struct Equipe {
      db::Value id, descricao;
    };
    const std::optional<Equipe> eq = numerica ? db::withQuery([&](db::Query& q) -> std::optional<Equipe> {
      q.sql().setText(sql::kEquipeDoUsuario);
      q.paramByName("CODIGO_EQUIPE_VENDA").setValue(db::Value(codigoEquipe));
      q.open();
      if (q.isEmpty()) return std::nullopt;
      return Equipe{q.field(0).value(), q.field(1).value()};
    })
                                              : std::nullopt;
    if (!eq)
      return recusa(MsgKind::Information,
                    QString::fromUtf8("O usuário \"") + QString::fromStdString(common::RetornaUsuario()) +
                        QString::fromUtf8("\" não possui permissão de cadastro de pedidos\r\n"
                                          "na Equipe de Venda informada ou a equipe de venda não existe.\r\n\r\n"
                                          "Informe uma Equipe de Venda válida!"),
                    CampoPedido::EquipeVenda);
    l.set("ID_EQUIPE_VENDA", eq->id);
    l.set("DESCRICAO_EQUIPE_VENDA", eq->descricao);
    if (numero(sql::kAgenteDaEquipe,
               {{"ENTIDADE", l.v("CODIGO_ENTIDADE_REPRESENTANTE")}, {"CODIGO_EQUIPE_VENDA", db::Value(codigoEquipe)}}) ==
        0)
      return recusa(MsgKind::Warning,
                    QString::fromUtf8("Este representante não existe ou não está relacionado\rcom a Equipe de Venda "
                                      "informada !"),
                    CampoPedido::Agente);
  }

  // Another open order of the customer for the same delivery day.
  if (ctx.validarDuplicidade == 1 && !l.v("DATA_ENTREGA").isNull()) {
    struct Duplicado {
      db::Value entrega, digitacao;
    };
    const std::optional<Duplicado> dup = db::withQuery([&](db::Query& q) -> std::optional<Duplicado> {
      q.sql().setText(sql::kPedidoDuplicado);
      q.paramByName("CODIGO_EMPRESA").setValue(db::Value(ctx.empresaSelecionada));
      q.paramByName("CODIGO_CLIENTE").setValue(cliente);
      q.paramByName("SEQUENCIAL_PEDIDO").setValue(db::Value(l.f("SEQUENCIAL_PEDIDO")));
      q.paramByName("DATA_ENTREGA").setValue(l.v("DATA_ENTREGA"));
      q.open();
      if (q.isEmpty()) return std::nullopt;
      return Duplicado{q.field(0).value(), q.field(1).value()};
    });
    if (dup) {
      Recusa r = recusa(MsgKind::Confirmation,
                        QString::fromUtf8("Esse cliente já possui pedido para a entrega no dia ") + dia(dup->entrega) +
                            QString::fromUtf8(". Este pedido foi digitado em ") + dia(dup->digitacao) +
                            QString::fromUtf8("! Deseja continuar?"));
      r.confirmacao = true;
      if (!perguntaSim(r)) {
        r.silencioso = true;
        return r;
      }
    }
  }

  // Blocked customer and consignment customer (card orders are paid at once).
  if (l.s("TIPO_ESPECIE_COBRANCA") != "CT") {
    if (auto b = ultimoBloqueio(cliente); b && b->first == "B")
      return recusa(MsgKind::Error,
                    QString::fromUtf8("Não é possível realizar esta operação com um Cliente Bloqueado!"));
    if (auto b = ultimoBloqueio(l.v("CODIGO_CLIENTE_REMESSA")); b && b->first == "B" && b->second == 7)
      return recusa(MsgKind::Error, QString::fromUtf8("Não é possível gravar o Pedido porque o Cliente da Nota de "
                                                      "Remessa está \"NEGATIVADO - INATIVO NA SEFAZ\"!"));
  }

  // The customer is the agent's.
  if (numero("SELECT /*PRG# 0263*/ COUNT(*) FROM VARNO_FIN.CLIENTE_REPRESENTANTE\n"
             " WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE AND CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE",
             {{"CODIGO_CLIENTE", cliente}, {"CODIGO_REPRESENTANTE", l.v("CODIGO_REPRESENTANTE")}}) == 0)
    return recusa(MsgKind::Error, QString::fromUtf8("Esse Cliente não é deste Representante!"));

  // Price table: its key from the number, not blocked, the agent's or the customer's.
  l.set("SEQUENCIAL_TABELA_PRECO", primeiroValor(sql::kChaveTabelaPreco,
                                                 {{"NUMERO_TABELA", l.v("NUMERO_TABELA")},
                                                  {"DESCENTRALIZADA", db::Value(ctx.tabelaDescentralizada)},
                                                  {"CODIGO_EMPRESA", db::Value(ctx.empresaSelecionada)}}));
  const db::Value tabela = l.v("SEQUENCIAL_TABELA_PRECO");
  if (txt(primeiroValor(sql::kSituacaoTabelaPreco, {{"SEQUENCIAL_TABELA_PRECO", tabela}})) == "B")
    return recusa(MsgKind::Error, QString::fromUtf8("Não é possível realizar esta operação com uma Tabela Bloqueada!"));
  if (ctx.botaoTabelaHabilitado &&
      numero(sql::kTabelaDoAgenteOuCliente, {{"SEQUENCIAL_TABELA_PRECO", tabela},
                                             {"CODIGO_REPRESENTANTE", l.v("CODIGO_REPRESENTANTE")},
                                             {"CODIGO_CLIENTE", cliente}}) == 0)
    return recusa(MsgKind::Warning, QString::fromUtf8("Essa Tabela de Preço não pertence a este Representante!"));

  // Payment condition: its key, authorised for the customer's situation, with instalments, of the table.
  l.set("SEQUENCIAL_CONDICAO_PAGAMENTO",
        primeiroValor("SELECT /*PRG# 0263*/ SEQUENCIAL_CONDICAO_PAGAMENTO FROM VARNO_VEN.CONDICAO_PAGAMENTO\n"
                      " WHERE CODIGO_CONDICAO_PAGAMENTO = :CODIGO",
                      {{"CODIGO", l.v("CODIGO_CONDICAO_PAGAMENTO")}}));
  const db::Value condicao = l.v("SEQUENCIAL_CONDICAO_PAGAMENTO");
  if (numero(sql::kCondicaoDoCliente, {{"CODIGO_CLIENTE", cliente},
                                       {"SEQUENCIAL_CONDICAO_PAGAMENTO", condicao},
                                       {"CODIGO_EMPRESA", l.v("CODIGO_EMPRESA")}}) == 0)
    return recusa(MsgKind::Error,
                  QString::fromUtf8("Esta Condição de Pagamento não é autorizada para este Cliente!"));
  if (numero("SELECT /*PRG# 0263*/ COUNT(*) FROM VARNO_VEN.PARCELA_CONDICAO\n"
             " WHERE SEQUENCIAL_CONDICAO_PAGAMENTO = :CONDICAO",
             {{"CONDICAO", condicao}}) == 0)
    return recusa(MsgKind::Error,
                  QString::fromUtf8("Esta Condição de Pagamento não possui parcelas cadastradas !"));
  if (numero(sql::kCondicaoDaTabela, {{"NUMERO_TABELA", l.v("NUMERO_TABELA")},
                                      {"SEQUENCIAL_CONDICAO_PAGAMENTO", condicao}}) == 0)
    return recusa(MsgKind::Warning, QString::fromUtf8("Esta Condição de Pagamento não está cadastrada para a tabela "
                                                      "de preço informada !"));

  // Collection species of the customer, else of the agent, allowed with the condition.
  if (ctx.buscaEspecieCobrancaVenda == 0) {
    if (ctx.especiePagamentoCliente != 0) {
      if (numero(sql::kEspecieDoCliente, {{"ID_ESPECIE_COBRANCA", l.v("ID_ESPECIE_COBRANCA")},
                                          {"CODIGO_CLIENTE", cliente},
                                          {"SEQUENCIAL_CONDICAO_PAGAMENTO", condicao}}) == 0)
        return recusa(MsgKind::Error,
                      QString::fromUtf8("Essa Espécie Cobrança não é autorizada para este Cliente ou não permitida "
                                        "para a Condição de Pagamento!"),
                      CampoPedido::EspecieCobranca);
    } else if (numero(sql::kEspecieDoAgente, {{"ID_ESPECIE_COBRANCA", l.v("ID_ESPECIE_COBRANCA")},
                                              {"CODIGO_REPRESENTANTE", l.v("CODIGO_REPRESENTANTE")},
                                              {"SEQUENCIAL_CONDICAO_PAGAMENTO", condicao}}) == 0) {
      return recusa(MsgKind::Error, QString::fromUtf8("Essa Espécie Cobrança não é desse Representante ou não "
                                                      "permitida para a Condição de Pagamento!"));
    }
  }

  // Region rules: species of the region, agent of the region, region of the user.
  if (ctx.filtroDigitacao == "R") {
    const auto [qtde, tem] = db::withQuery([&](db::Query& q) {
      q.sql().setText(sql::kEspeciesDaRegiao);
      q.paramByName("ID_ESPECIE_COBRANCA").setValue(db::Value(l.f("ID_ESPECIE_COBRANCA")));
      q.paramByName("REGIAO").setValue(regiao);
      q.open();
      return std::make_pair(q.field(0).asFloat(), q.field(1).asFloat());
    });
    if (qtde > 0 && tem == 0)
      return recusa(MsgKind::Error, QString::fromUtf8("Espécie de Cobrança não permitida para esta Região de Venda! "));
    const bool agenteDaRegiao =
        numero(sql::kAgenteDaRegiao, {{"ENTIDADE", l.v("CODIGO_ENTIDADE_REPRESENTANTE")}, {"REGIAO", regiao}}) > 0;
    const bool regiaoDoUsuario = numero(sql::kRegiaoPermitida, {{"REGIAO", regiao}, {"TODAS", db::Value(0)}}) > 0;
    if (ctx.visualizarPedidos != 0) {
      if (!agenteDaRegiao)
        return recusa(MsgKind::Information, QString::fromUtf8("Este agente não é permitido para a região do cliente!"));
      if (ctx.visualizarRegioes == 0 && !regiaoDoUsuario)
        return recusa(MsgKind::Information,
                      QString::fromUtf8("Região de Venda não permitida para o usuário!\rUsuário sem permissão de "
                                        "visualizar todas as regiões de venda"));
    } else if (!agenteDaRegiao || !regiaoDoUsuario) {
      return recusa(MsgKind::Information, QString::fromUtf8("Este não é um agente válido ou \rRegião de Venda não "
                                                            "permitida para o usuário! "));
    }
  }

  // Category allowed for the agent and/or the customer, and for the company.
  const int modo = static_cast<int>(numero("SELECT /*PRG# 0263*/ NVL(FILTRO_CATEGORIA_PEDIDO, 0) FROM "
                                           "VARNO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA",
                                           {{"CODIGO_EMPRESA", db::Value(ctx.empresaCombo)}}));
  // A mode outside 0 to 3 has no category list: it is checked as mode 0.
  const int modoCategoria = (modo >= 0 && modo <= 3) ? modo : 0;
  const std::optional<double> retornoBenef = db::withQuery([&](db::Query& q) -> std::optional<double> {
    q.sql().setText(sql::kCategoriaPermitida);
    q.paramByName("CATEGORIA").setValue(db::Value(categoria));
    q.paramByName("MODO").setValue(db::Value(modoCategoria));
    q.paramByName("CODIGO_REPRESENTANTE").setValue(l.v("CODIGO_REPRESENTANTE"));
    q.paramByName("CODIGO_CLIENTE").setValue(cliente);
    q.paramByName("CODIGO_EMPRESA").setValue(l.v("CODIGO_EMPRESA"));
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return q.field(0).asFloat();
  });
  if (!retornoBenef) {
    static const char* const msgs[] = {
        "Categoria de Pedido inválida para o Agente ou não permitida para a empresa do  Pedido!",
        "Categoria de Pedido inválida para o Cliente ou não permitida para a empresa do  Pedido!",
        "Categoria de Pedido inválida para o Agente/Cliente! ou não permitida para a empresa do  Pedido!"};
    return recusa(MsgKind::Information, QString::fromUtf8(msgs[modoCategoria >= 2 ? 2 : modoCategoria]));
  }

  // The customer (by entity) is the agent's; a return of processed goods needs the third party's stock.
  const db::Value entidadeCliente = l.v("CODIGO_ENTIDADE_CLIENTE");
  if (numero(sql::kClienteDoAgentePorEntidade,
             {{"ENTIDADE", entidadeCliente}, {"CODIGO_REPRESENTANTE", l.v("CODIGO_REPRESENTANTE")}}) == 0)
    return recusa(MsgKind::Information, QString::fromUtf8("Este Cliente não pertence ao Agente informado! "));
  if (*retornoBenef == 1) {
    struct Ent {
      db::Value id, razao;
    };
    const Ent ent = db::withQuery([&](db::Query& q) {
      q.sql().setText(sql::kEntidadePorCodigo);
      q.paramByName("ENTIDADE").setValue(entidadeCliente);
      q.open();
      return q.isEmpty() ? Ent{} : Ent{q.field(0).value(), q.field(1).value()};
    });
    if (numero(sql::kAlmoxarifadoTerceiro, {{"ID_ENTIDADE", ent.id}}) == 0)
      return recusa(MsgKind::Error,
                    QString::fromUtf8("Não existe almoxarifado cadastrado com o tipo 'Estoque de Terceiro' para o "
                                      "terceiro ") +
                        inteiro(entidadeCliente.asFloat()) + " - " + txt(ent.razao));
  }

  // Category change after shipping began keeps the entry-consistency setting.
  if (edit && mudouCategoria &&
      (l.s("SITUACAO_PED") == "Expedido" || l.s("SITUACAO_PED") == QString::fromUtf8("Em Expedição"))) {
    const auto consistencia = [](const db::Value& cat) {
      return static_cast<long long>(db::scalar("SELECT /*PRG# 0263*/ NVL(GERA_CONSISTENCIA_ENTRADA, 0) FROM "
                                               "VARNO_VEN.CATEGORIA_PEDIDO WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :C",
                                               {{"C", cat}})
                                        .asInteger());
    };
    const db::Value anterior = l.antigo["SEQUENCIAL_CATEGORIA_PEDIDO"];
    if (consistencia(anterior) != consistencia(db::Value(categoria)))
      return recusa(MsgKind::Information,
                    QString::fromUtf8("Não é permitido alterar a Categoria Pedido ") + inteiro(anterior.asFloat()) +
                        " para categoria " + inteiro(categoria) +
                        QString::fromUtf8(", pois divergem no parâmetro Gera Consistência Entrada.\r\n"
                                          "Informe uma categoria com o parâmetro Gera Consistência Entrada, "
                                          "parametrizado conforme a categoria anterior, ou caso \r\n"
                                          "seja necessário gere um novo pedido com a categoria desejada, e transfira "
                                          "as caixas expedidas pelo programa de \"Exportação Produtos Expedidos\"."));
  }

  // Credit limit (only when the value, the customer or the category changed) and order limit.
  const bool perguntaCredito = (ins && l.f("VALOR_TOTAL") != 0) ||
                               (edit && (l.mudou("VALOR_TOTAL") || l.mudou("CODIGO_CLIENTE") || mudouCategoria));
  if (perguntaCredito && ctx.ultrapassouLimiteCredito && ctx.ultrapassouLimiteCredito()) {
    Recusa r = recusa(MsgKind::Warning,
                      QString::fromUtf8("Valor do Pedido Ultrapassou o limite de Crédito do Cliente !"));
    r.titulo = QString::fromUtf8(".:: Advertência ::.");
    return r;
  }
  if (ctx.ultrapassouLimitePedido && ctx.ultrapassouLimitePedido()) {
    Recusa r = recusa(MsgKind::Warning,
                      QString::fromUtf8("Valor do Pedido Ultrapassou o limite por pedido do Cliente !"));
    r.titulo = QString::fromUtf8(".:: Advertência ::.");
    return r;
  }

  if (auto r = VerificaDescontos(l.f("DESCONTO_PROMOCIONAL"), l.f("DESCONTO_ESPECIAL"), l.f("DESCONTO_DUPLICATA"),
                                 ctx.promocionalAte, ctx.especialAte, ctx.financeiroAte))
    return r;

  // Delivery place of the editor's combo.
  l.set("SEQUENCIAL_LOCAL_ENTREGA", ctx.localEntrega);

  // Commercial section of the customer.
  {
    const auto [qtde, tem] = db::withQuery([&](db::Query& q) {
      q.sql().setText(sql::kSecoesDoCliente);
      q.paramByName("ID_SECAO_COMERCIAL").setValue(db::Value(l.f("ID_SECAO_COMERCIAL")));
      q.paramByName("CODIGO_CLIENTE").setValue(cliente);
      q.open();
      return std::make_pair(q.field(0).asFloat(), q.field(1).asFloat());
    });
    const bool comSecao = !l.v("ID_SECAO_COMERCIAL").isNull();
    if (qtde > 0 && comSecao && tem == 0)
      return recusa(MsgKind::Error, QString::fromUtf8("Seção inválida para o cliente informado !"));
    if (qtde == 0 || !comSecao) l.set("ID_SECAO_COMERCIAL", db::Value());
  }

  // SUFRAMA validity when the category checks it (an empty date counts as past).
  if (numero("SELECT /*PRG# 0263*/ NVL(VALIDA_SUFRAMA, 0) FROM VARNO_VEN.CATEGORIA_PEDIDO\n"
             " WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :C",
             {{"C", db::Value(categoria)}}) == 1) {
    struct Suframa {
      QString numero;
      db::Value validade;
      bool vencida = false;
    };
    const Suframa sf = db::withQuery([&](db::Query& q) {
      q.sql().setText(sql::kSuframaCliente);
      q.paramByName("CODIGO_CLIENTE").setValue(cliente);
      q.open();
      return q.isEmpty() ? Suframa{}
                         : Suframa{txt(q.field(0).value()).trimmed(), q.field(1).value(), q.field(2).asFloat() == 1};
    });
    if (!sf.numero.isEmpty() && sf.vencida) {
      Recusa r = recusa(MsgKind::Error, QString::fromUtf8("A data de validade SUFRAMA deste cliente venceu dia ") +
                                            dia(sf.validade) +
                                            QString::fromUtf8("!\r\nAtualize o cadastro do Cliente ou escolha outra "
                                                              "Categoria de Pedido que não valide clientes suframa."));
      r.invalidaCategoria = true;
      return r;
    }
  }

  // An order grouped by the order-grouping program is not changed any more.
  if (edit && !ctx.modificaItem && l.f("PEDIDO_PLATAFORMA") == 1 && ctx.utilizaPedidoPlataforma == "1") {
    const auto [dist, nota] = db::withQuery([&](db::Query& q) {
      q.sql().setText(sql::kAgrupamentoPlataforma);
      q.paramByName("SEQUENCIAL_PEDIDO").setValue(l.v("SEQUENCIAL_PEDIDO"));
      q.open();
      return std::make_pair(q.field(0).asFloat(), q.field(1).asFloat());
    });
    if (dist != 0 && nota == 1)
      return recusa(MsgKind::Error, QString::fromUtf8("Alteração não permitida! O Pedido já foi agrupado pelo "
                                                      "programa de Agrupamento de Pedidos!"));
  }

  // An invoiced order whose invoice went to the tax authority keeps its status.
  if (edit && l.mudou("SITUACAO") &&
      numero(sql::kFaturadoTransmitido, {{"SEQUENCIAL_PEDIDO", l.v("SEQUENCIAL_PEDIDO")}}) > 0)
    return recusa(MsgKind::Error, QString::fromUtf8("Alteração não permitida! O Pedido já foi faturado e a Nota Fiscal "
                                                    "transmitida!"));

  // Port of origin of an indirect export.
  if (ctx.abaExportacaoVisivel && ctx.itensPedido > 0 && !l.v("SEQUENCIAL_PORTO").isNull() &&
      numero("SELECT /*PRG# 0263*/ NVL(VENDA_EXPORTACAO_INDIRETA, 0) FROM VARNO_VEN.CATEGORIA_PEDIDO\n"
             " WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :C",
             {{"C", db::Value(categoria)}}) > 0 &&
      numero("SELECT /*PRG# 0263*/ COUNT(*) FROM VARNO_VEN.PORTO WHERE SEQUENCIAL_PORTO = :P",
             {{"P", l.v("SEQUENCIAL_PORTO")}}) == 0)
    return recusa(MsgKind::Warning,
                  QString::fromUtf8("ATENÇÃO: O campo Porto de Origem na aba Exportação precisa ser preenchido com um "
                                    "valor válido! Por favor verifique."),
                  CampoPedido::Porto);

  // Tax-registry status of the customer and of the consignment customer (never stops the save).
  if ((ins || l.mudou("CODIGO_CLIENTE") || mudouCategoria) && ctx.ativaConsultaSEFAZ &&
      ctx.ativaConsultaSEFAZ(categoria) && ctx.consultaSituacaoSefaz) {
    const QString situacao = ctx.consultaSituacaoSefaz(l.f("CODIGO_CLIENTE"), ctx.empresaCombo);
    l.set("SITUACAO_SINTEGRA", db::Value(situacao.toStdString()));
    l.set("DESCRICAO_SITUACAO_SINTEGRA", db::Value(TextoSituacaoSefaz(situacao).toStdString()));
    if (ctx.mostraSituacaoSefaz) ctx.mostraSituacaoSefaz(situacao);
  }
  if (ins || l.mudou("CODIGO_CLIENTE_REMESSA") || mudouCategoria) ConsultaRemessa(l, ctx);

  // Origin of a re-invoiced order, and its team.
  if (ctx.origem == "BO") l.set("ORIGEM", db::Value("R"));
  if (ctx.filtroDigitacao == "E" && l.s("ORIGEM") == "R" && l.vazio("CODIGO_EQUIPE_VENDA"))
    return recusa(MsgKind::Warning, QString::fromUtf8("Atenção! Informe a Equipe de Venda!"));

  // Commercial agreement.
  if (ins || l.mudou("CODIGO_EMPRESA") || l.mudou("CODIGO_CLIENTE") || l.mudou("CODIGO_REPRESENTANTE") ||
      l.mudou("ID_ESPECIE_COBRANCA") || l.mudou("SEQUENCIAL_CONDICAO_PAGAMENTO") || l.mudou("ID_SECAO_COMERCIAL")) {
    const auto acordo = db::withQuery([&](db::Query& q) -> std::optional<std::pair<db::Value, db::Value>> {
      q.sql().setText(sql::kAcordoComercial);
      q.paramByName("CODIGO_EMPRESA").setValue(db::Value(l.f("CODIGO_EMPRESA")));
      q.paramByName("CODIGO_CLIENTE").setValue(db::Value(l.f("CODIGO_CLIENTE")));
      q.paramByName("CODIGO_REPRESENTANTE").setValue(db::Value(l.f("CODIGO_REPRESENTANTE")));
      q.paramByName("SEQ_ESPECIE_COBRANCA").setValue(db::Value(l.f("ID_ESPECIE_COBRANCA")));
      q.paramByName("SEQ_CONDICAO_PAGAMENTO").setValue(db::Value(l.f("SEQUENCIAL_CONDICAO_PAGAMENTO")));
      q.paramByName("ID_SECAO_COMERCIAL").setValue(db::Value(l.f("ID_SECAO_COMERCIAL")));
      q.open();
      if (q.isEmpty()) return std::nullopt;
      return std::make_pair(q.field(0).value(), q.field(1).value());
    });
    l.set("CONDICAO_DESCONTO_VALOR", acordo ? acordo->first : db::Value());
    l.set("CONDICAO_DESCONTO_ACRESCER", acordo ? acordo->second : db::Value());
  }

  // The return invoice the category asks for.
  if (ctx.notaDevolucaoVisivel && l.vazio("NOTA_DEVOLUCAO"))
    return recusa(MsgKind::Error,
                  QString::fromUtf8("Atenção! Categoria utilizada exige que a nota de devolução seja informada! Por "
                                    "Favor verifique!"),
                  CampoPedido::NotaDevolucao);

  // Sales sector of the region.
  if (l.f("SEQUENCIAL_REGIAO_VENDA") != 0)
    l.set("SEQUENCIAL_SETOR_VENDA",
          db::scalar("SELECT /*PRG# 0263*/ SEQUENCIAL_SETOR_VENDA FROM VARNO_FIN.REGIAO_VENDA\n"
                     " WHERE SEQUENCIAL_REGIAO_VENDA = :R",
                     {{"R", l.v("SEQUENCIAL_REGIAO_VENDA")}}));

  // Store distribution switched off: its rows go.
  double distribuicaoAntes = 0;
  if (!ins) l.antigo["DISTRIBUICAO_REDE"].toFloat(distribuicaoAntes);
  if (l.f("DISTRIBUICAO_REDE") == 0 && distribuicaoAntes == 1)
    db::exec("DELETE /*PRG# 0263*/ FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE WHERE SEQUENCIAL_PEDIDO = :P",
             {{"P", l.v("SEQUENCIAL_PEDIDO")}});

  // Delivery date required by the export layouts 3 and 5.
  if ((ctx.layoutExportacao == 3 || ctx.layoutExportacao == 5) && l.v("DATA_ENTREGA").isNull())
    return recusa(MsgKind::Information, QString::fromUtf8("É necessário informar a data de entrega!"),
                  CampoPedido::DataEntrega);

  // Active customer and agent.
  if (temCliente()) {
    const double id = numero("SELECT /*PRG# 0263*/ ID_ENTIDADE FROM VARNO_FIN.CLIENTE WHERE CODIGO_CLIENTE = :C",
                             {{"C", cliente}});
    if (common::EntidadeAtiva(id) == 0)
      return recusa(MsgKind::Error, QString::fromUtf8("Atenção! Esse Cliente encontra-se inativado no Sistema. "
                                                      "Verificar o Cadastro de Entidades! "));
  }
  {
    const double id = numero("SELECT /*PRG# 0263*/ ID_ENTIDADE FROM VARNO_FIN.REPRESENTANTE\n"
                             " WHERE CODIGO_REPRESENTANTE = :R",
                             {{"R", l.v("CODIGO_REPRESENTANTE")}});
    if (common::EntidadeAtiva(id) == 0)
      return recusa(MsgKind::Error, QString::fromUtf8("Atenção! Esse Agente encontra-se inativado no Sistema. "
                                                      "Verificar o Cadastro de Entidades! "));
  }

  return VerificaCobrancaFrete(l.v("CODIGO_MODALIDADE_FRETE"), l.v("COBRAR_FRETE_VENDA"));
}

}  // namespace varno::orders
