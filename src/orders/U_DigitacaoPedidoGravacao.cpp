// The order header's save as the list holds it: what the rule book reads of the list and of the
// open editor, the rule book run before each post, the delivery-date check after it, and the
// customer's tax-registry status the rules ask for.
#include <QString>

#include "common/RotinasBanco.h"
#include "lookup/U_SEFAZ.h"
#include "orders/RegrasPedidoGravacao.h"
#include "orders/RegrasPedido_Sql.h"
#include "orders/U_DigitacaoPedido.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::orders {

namespace {
QString texto(const db::Value& v) { return v.isNull() ? QString() : QString::fromStdString(v.asString()); }
double valorParametro(const db::Query& q, const char* nome) {
  if (!q.active() || q.isEmpty()) return 0;
  const db::Field* f = q.findField(nome);
  return f ? f->asFloat() : 0;
}
}  // namespace

ContextoGravacao TF_DigitacaoPedido::contextoGravacao() {
  if (!Q_Parametros.active()) abreParametros();
  ContextoGravacao c;
  c.filtroDigitacao = vFiltro_digitacao_pedido;
  c.empresaCombo = empresaSelecionada();
  c.empresaSelecionada = Q_Empresa.active() && !Q_Empresa.isEmpty()
                             ? Q_Empresa.fieldByName("CODIGO_EMPRESA").asFloat()
                             : empresaSelecionada();
  c.origem = origem;
  c.tituloLista = windowTitle();
  c.visualizarPedidos = valorParametro(Q_VerificaPermissao, "VISUALIZAR_PEDIDOS");
  c.visualizarRegioes = valorParametro(Q_VerificaPermissao, "VISUALIZAR_REGIOES");
  c.validarDuplicidade = valorParametro(Q_Parametros, "VALIDAR_DUPLICIDADE_PEDIDO");
  c.tabelaDescentralizada = valorParametro(Q_Parametros, "TABELA_PRECO_DESCENTRALIZADA");
  c.buscaEspecieCobrancaVenda = valorParametro(Q_Parametros, "BUSCA_ESPECIE_COBRANCA_VENDA");
  c.layoutExportacao = valorParametro(Q_Parametros, "LAYOUT_EXPORTACAO_DADOS");
  c.utilizaPedidoPlataforma = texto(common::RetornaConfiguracao("UTILIZA_PEDIDO_PLATAFORMA"));
  c.consultaSituacaoSefaz = [this](double cliente, double empresa) { return consultaSituacaoSefaz(cliente, empresa); };
  // Without an editor the category alone says whether the registry is asked.
  c.ativaConsultaSEFAZ = [](double categoria) {
    if (categoria == 0) return true;
    return db::scalar("SELECT /*PRG# 0263*/ NVL(CONSULTA_SIT_CLIENTE_SEFAZ, 1) FROM VARNO_VEN.CATEGORIA_PEDIDO\n"
                      " WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA",
                      {{"CATEGORIA", db::Value(categoria)}})
               .asFloat() == 1;
  };
  if (editor) editor->preencheContexto(c);
  return c;
}

void TF_DigitacaoPedido::MainTableBeforePost(db::Dataset& d) {
  if (vSelecao || !validarGravacaoPedido) return;
  FatosGravacao fatos{LinhaPedido::de(d), contextoGravacao()};
  // What earlier rules derived stays in the edited row and on the editor, whatever stops the save.
  const auto devolve = [&] {
    fatos.linha.aplicaEm(d);
    if (editor) editor->mostraEfeitos(fatos.tela);
  };
  VereditoGravacao v;
  try {
    v = ValidaGravacaoPedido(fatos, [](const RecusaPedido& pergunta) {
      return ui::prompts().message(pergunta.tipo, pergunta.mensagem, ui::MsgButtons::YesNo, pergunta.titulo) ==
             ui::mrYes;
    });
  } catch (...) {
    devolve();
    throw;
  }
  devolve();
  if (!v.recusa) return;
  const RecusaPedido& r = *v.recusa;
  if (!r.silencioso) ui::prompts().message(r.tipo, r.mensagem, ui::MsgButtons::Ok, r.titulo);
  if (editor) editor->aplicaRecusa(r, v.invalidaCategoria);
  throw ui::Abort();
}

void TF_DigitacaoPedido::MainTableAfterPost(db::Dataset& d) {
  if (vSelecao) {
    vSelecao = false;
    // A selection mark is never written: settled here, the ticked rows are not sent back
    // (with their old header values) by the next save of an order.
    d.commitUpdates();
    return;
  }
  if (!validarGravacaoPedido) return;
  Ativa_Desativa_Botoes();
  const bool marcada = editor && editor->dataEntregaMarcada();
  if (editor) editor->depoisDePostar(marcada);
  vSelecao = false;
  if (!marcada) return;
  if (!Q_Parametros.active()) abreParametros();
  const db::Value dias = Q_Parametros.isEmpty() ? db::Value() : Q_Parametros.fieldByName("DIAS_MAXIMO_ENTREGA").value();
  const QString tipo = Q_Parametros.isEmpty() ? QStringLiteral("C") : texto(Q_Parametros.fieldByName("TIPO_DIAS_MAXIMO_ENTREGA").value());
  const db::Value empresa = d.fieldByName("CODIGO_EMPRESA").value();
  const auto prorroga = [&](db::DateTime dia) {
    return db::scalar("SELECT /*PRG# 0263*/ VARNO_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(:EMPRESA, :DATA) FROM DUAL",
                      {{"EMPRESA", empresa}, {"DATA", db::Value(dia)}})
        .asDateTime();
  };
  if (auto r = VerificaDataEntrega(d.fieldByName("DATA_EMISSAO").value(), d.fieldByName("DATA_ENTREGA").value(), dias,
                                   tipo, prorroga)) {
    ui::prompts().message(r->tipo, r->mensagem);
    throw ui::Abort();
  }
}

void TF_DigitacaoPedido::geraRegistroNumeroReservado() {
  if (auto r = GeraRegistroNumeroReservado(LinhaPedido::de(MainTable))) {
    ui::prompts().message(r->tipo, r->mensagem);
    throw ui::Abort();
  }
}

void TF_DigitacaoPedido::ConsultaClienteNotaRemessaSituacaoSEFAZ() {
  LinhaPedido linha = LinhaPedido::de(MainTable);
  EfeitosTela tela;
  tela.painelRemessa = ConsultaRemessa(linha, contextoGravacao());
  if (MainTable.isEditing()) linha.aplicaEm(MainTable);
  if (editor) editor->mostraEfeitos(tela);
}

QString TF_DigitacaoPedido::consultaSituacaoSefaz(double codigoCliente, double codigoEmpresa) {
  struct Cliente {
    QString cgc, uf, tipoPessoa;
  };
  // A failing read of the customer reaches the save.
  const Cliente c = db::withQuery([&](db::Query& q) {
    q.sql().setText(sql::kClienteRegistro);
    q.paramByName("CODIGO_CLIENTE").setValue(db::Value(codigoCliente));
    q.open();
    return q.isEmpty() ? Cliente{} : Cliente{texto(q.field(0).value()), texto(q.field(1).value()), texto(q.field(2).value())};
  });
  // Individuals are not in the state registry of taxpayers.
  if (c.tipoPessoa != "J") return QStringLiteral("H");
  try {
    if (!sefaz_) return QStringLiteral("N");
    // The registry knows a CNPJ by its digits; the register may keep it formatted.
    const int resultado = sefaz_->ConsultaCNPJ(codigoEmpresa, SomenteDigitos(c.cgc), c.uf);
    const lookup::TXMLCadastro& resposta = sefaz_->XMLCadastro;
    const QString situacao = SituacaoRegistro(resultado, !resposta.SituacaoRetorno.trimmed().isEmpty());
    if (situacao == "N") return situacao;  // nothing was learnt: no occurrence
    db::exec(sql::kInsereOcorrenciaRegistro,
             {{"CODIGO_CLIENTE", db::Value(codigoCliente)},
              {"NOME_ARQUIVO", db::Value(NomeArquivoRegistro(c.cgc, db::DateTime::now()).toStdString())},
              {"ARQUIVO", db::Value(resposta.XML.toStdString())}});
    if (situacao == "B") db::exec(sql::kInsereBloqueioRegistro, {{"CODIGO_CLIENTE", db::Value(codigoCliente)}});
    return situacao;
  } catch (const ui::Abort&) {
    throw;
  } catch (...) {
    // The registry's or the history's failure does not stop the save; the customer stays unchecked.
    return QStringLiteral("N");
  }
}

}  // namespace varno::orders

