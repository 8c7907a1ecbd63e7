/*
 * Checks the customers of one manifest against the tax registry and shows the outcome as a
 * coloured text table. gerenciaConsultaClienteSefaz is the way in: it stores the manifest number
 * and, if a check is needed, opens the dialog, whose activation runs ConsultaClientesRomaneio.
 * That loop records each answer and the order's status, and leaves its result in bloqueado, sMsg
 * and qtdeNaoConsultado. validarPedidosSemConsulta is a separate step that asks for the user's
 * permission and password.
 */
#include "lookup/U_ExpedicaoNovoConsultaClienteSefaz.h"

#include <QDate>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <memory>

#include "common/RotinasBanco.h"
#include "common/U_ExpedicaoLogin.h"
#include "lookup/U_SEFAZ.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::lookup {

TF_ExpedicaoNovoConsultaClienteSefaz* F_ExpedicaoNovoConsultaClienteSefaz = nullptr;

namespace {

const QColor kPreto(0, 0, 0);
const QColor kVerde(0, 0x80, 0);
const QColor kVermelho(0xFF, 0, 0);

// The column widths must match the rows built in ConsultaClientesRomaneio: 8 for the order, 31 for
// the customer (8 for the code, a hyphen and 22 for the name), 17 for the status and 12 for the
// block.
const char* const kRegua = "+--------+-------------------------------+-----------------+------------+";
const char* const kTitulo = "| PEDIDO | CLIENTE                       | SITUAÇÃO SEFAZ  |  BLOQUEADO |";
const char* const kConsultaAutomatica = "Consulta Automática Sefaz";
const char* const kSemConexao =
    "Não foi possível efetuar a consulta na Sefaz no momento da Expedição por problemas com conexão na Internet.";

// Orders of the manifest whose customers are checked: type 1 the order's customer,
// type 2 the remittance customer; on a manifest shipped from 'M' only orders shipped from 'L'.
const char* const kSqlClientes =
    "SELECT X.*, COUNT(*) OVER () TOTAL FROM (\n"
    "SELECT PD.SEQUENCIAL_PEDIDO, 1 TIPO_CONSULTA, PD.CODIGO_EMPRESA, CL.CODIGO_CLIENTE, CL.CGC, CL.UF,\n"
    "       CL.TIPO_PESSOA, RPAD(NVL(CL.NOME_FANTAZIA, ' '), 22) NOME_FANTASIA\n"
    "  FROM VARNO_VEN.PEDIDO PD, VARNO_VEN.CATEGORIA_PEDIDO CP, VARNO_VEN.ROMANEIO R, VARNO_FIN.CLIENTE CL\n"
    " WHERE PD.SEQUENCIAL_ROMANEIO = :ROMANEIO\n"
    "   AND R.SEQUENCIAL_ROMANEIO = PD.SEQUENCIAL_ROMANEIO\n"
    "   AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = PD.SEQUENCIAL_CATEGORIA_PEDIDO\n"
    "   AND NVL(CP.CONSULTA_SIT_CLIENTE_SEFAZ, 1) = 1\n"
    "   AND CL.CODIGO_CLIENTE = PD.CODIGO_CLIENTE\n"
    "   AND ((R.LOCAL_EXPEDICAO = 'M' AND PD.LOCAL_EXPEDICAO = 'L') OR R.LOCAL_EXPEDICAO <> 'M')\n"
    "UNION\n"
    "SELECT PD.SEQUENCIAL_PEDIDO, 2 TIPO_CONSULTA, PD.CODIGO_EMPRESA, CL.CODIGO_CLIENTE, CL.CGC, CL.UF,\n"
    "       CL.TIPO_PESSOA, RPAD(NVL(CL.NOME_FANTAZIA, ' '), 22) NOME_FANTASIA\n"
    "  FROM VARNO_VEN.PEDIDO PD, VARNO_VEN.CATEGORIA_PEDIDO CP, VARNO_VEN.ROMANEIO R, VARNO_FIN.CLIENTE CL\n"
    " WHERE PD.SEQUENCIAL_ROMANEIO = :ROMANEIO\n"
    "   AND R.SEQUENCIAL_ROMANEIO = PD.SEQUENCIAL_ROMANEIO\n"
    "   AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = PD.SEQUENCIAL_CATEGORIA_PEDIDO\n"
    "   AND NVL(CP.GERAR_NOTA_REMESSA, 0) = 1\n"
    "   AND PD.CODIGO_CLIENTE_REMESSA IS NOT NULL\n"
    "   AND CL.CODIGO_CLIENTE = PD.CODIGO_CLIENTE_REMESSA\n"
    "   AND ((R.LOCAL_EXPEDICAO = 'M' AND PD.LOCAL_EXPEDICAO = 'L') OR R.LOCAL_EXPEDICAO <> 'M')\n"
    ") X";

// Pads on the left, so 1234 becomes four blanks and "1234". Decimals are dropped, and a number of
// more than eight digits widens its column.
QString inteiro8(double v) { return QString::asprintf("%8lld", static_cast<long long>(v)); }

// The answer as stored: each line ended by a line break.
QString comQuebras(const QString& texto) {
  QString t = texto;
  // Folding "\r\n" to "\n" first keeps a stray carriage return from staying at the end of a line:
  // both "a\r\nb" and "a\nb" come out as "a\r\nb\r\n".
  t.replace("\r\n", "\n");
  QStringList linhas = t.split('\n');
  // A text that already ends in a line break splits into an empty last part; without this it would
  // gain a blank line.
  if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
  QString out;
  for (const auto& l : linhas) out += l + "\r\n";
  return out;
}

}  // namespace

TF_ExpedicaoNovoConsultaClienteSefaz::TF_ExpedicaoNovoConsultaClienteSefaz(QWidget* parent) : ui::Form(parent) {
  setObjectName("F_ExpedicaoNovoConsultaClienteSefaz");
  setWindowTitle("Consulta Cliente Sefaz");
  setEnterKey(EnterKey::NextControlExceptMemo);
  auto* root = new QVBoxLayout(this);
  B_Sair = new QPushButton("&Sair", this);
  B_Sair->setObjectName("B_Sair");
  B_Sair->setToolTip("Fechar a tela");
  auto* bar = new QHBoxLayout;
  bar->addWidget(B_Sair);
  bar->addStretch();
  root->addLayout(bar);

  pnlTop = new QWidget(this);
  pnlTop->setObjectName("pnlTop");
  auto* top = new QVBoxLayout(pnlTop);
  lblConsultandoRomaneio = new QLabel(pnlTop);
  lblConsultandoRomaneio->setObjectName("lblConsultandoRomaneio");
  lblConsultandoRomaneio->setStyleSheet("color: navy; font-weight: bold;");
  barraProgressoConsulta = new QProgressBar(pnlTop);
  barraProgressoConsulta->setObjectName("barraProgressoConsulta");
  // A range of 0 to 0 makes Qt show a busy bar until the number of rows is known.
  barraProgressoConsulta->setRange(0, 0);
  top->addWidget(lblConsultandoRomaneio);
  top->addWidget(barraProgressoConsulta);
  root->addWidget(pnlTop);

  pnlCenter = new QWidget(this);
  pnlCenter->setObjectName("pnlCenter");
  auto* center = new QVBoxLayout(pnlCenter);
  center->setContentsMargins(15, 15, 15, 15);
  redtResultado = new QTextEdit(pnlCenter);
  redtResultado->setObjectName("redtResultado");
  redtResultado->setReadOnly(true);
  // The table is plain text, so a wrapped line or a proportional font would break its columns;
  // hence no wrapping and a monospace style hint in case the named font is absent.
  redtResultado->setLineWrapMode(QTextEdit::NoWrap);
  redtResultado->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont f("Lucida Console");
  f.setStyleHint(QFont::Monospace);
  f.setPixelSize(12);
  redtResultado->setFont(f);
  center->addWidget(redtResultado);
  root->addWidget(pnlCenter, 1);
  resize(760, 420);

  // The dialog owns the registry query form for its lifetime.
  F_SEFAZ = new TF_SEFAZ(nullptr);

  onShow = [this] { FormShow(); };
  onActivate = [this] { FormActivate(); };
  onEscape = [this] { B_SairClick(); };
  ui::connectGuarded(B_Sair, &QPushButton::clicked, this, [this](bool) { B_SairClick(); });
}

TF_ExpedicaoNovoConsultaClienteSefaz::~TF_ExpedicaoNovoConsultaClienteSefaz() {
  runDestroy();
  // The constructor creates this form without a parent, so nothing else in the Qt object tree
  // deletes it. The global is set to null so that it does not point to a deleted form.
  delete F_SEFAZ;
  F_SEFAZ = nullptr;
  if (F_ExpedicaoNovoConsultaClienteSefaz == this) F_ExpedicaoNovoConsultaClienteSefaz = nullptr;
}

void TF_ExpedicaoNovoConsultaClienteSefaz::B_SairClick() { close(); }

void TF_ExpedicaoNovoConsultaClienteSefaz::FormShow() { LimpaResultado(); }

// Works on the number that gerenciaConsultaClienteSefaz stored before opening the dialog; showing
// the form without it would check whatever romaneioConsulta last held.
void TF_ExpedicaoNovoConsultaClienteSefaz::FormActivate() { executaConsultaSefaz(); }

// Without a dialog the loop that resets these two fields does not run, so the other branch resets
// them itself; otherwise the result of an earlier manifest would remain.
void TF_ExpedicaoNovoConsultaClienteSefaz::gerenciaConsultaClienteSefaz(double romaneio) {
  romaneioConsulta = romaneio;
  if (RomaneioExigeConsulta(romaneio)) {
    showModal();
  } else {
    bloqueado = false;
    qtdeNaoConsultado = 0;
  }
}

void TF_ExpedicaoNovoConsultaClienteSefaz::executaConsultaSefaz() { ConsultaClientesRomaneio(romaneioConsulta); }

// A category whose flag is null counts as 1, so one such order is enough to require the check:
// flags null and 0 add up to 1. A manifest without orders gives a null sum and needs none.
bool TF_ExpedicaoNovoConsultaClienteSefaz::RomaneioExigeConsulta(double romaneio) {
  db::Value soma = db::scalar(
      "SELECT SUM(NVL(CP.CONSULTA_SIT_CLIENTE_SEFAZ, 1)) TOTAL "
      "FROM VARNO_VEN.PEDIDO PD, VARNO_VEN.CATEGORIA_PEDIDO CP "
      "WHERE CP.SEQUENCIAL_CATEGORIA_PEDIDO = PD.SEQUENCIAL_CATEGORIA_PEDIDO "
      "AND PD.SEQUENCIAL_ROMANEIO = :ROMANEIO",
      {{"ROMANEIO", romaneio}});
  return !soma.isNull() && soma.asFloat() > 0;
}

// linhas_ holds the same lines as the text box, so the two are emptied together.
void TF_ExpedicaoNovoConsultaClienteSefaz::LimpaResultado() {
  barraProgressoConsulta->setValue(barraProgressoConsulta->minimum());
  lblConsultandoRomaneio->clear();
  redtResultado->clear();
  linhas_.clear();
}

// Writes at the end of the document wherever the user left the cursor, and setTextCursor then
// moves the view's cursor there. The line and its colour are also kept in linhas_.
void TF_ExpedicaoNovoConsultaClienteSefaz::AdicionaLinhaResultado(const QString& texto, const QColor& cor) {
  QTextCursor c = redtResultado->textCursor();
  c.movePosition(QTextCursor::End);
  QTextCharFormat fmt;
  fmt.setForeground(cor);
  fmt.setFontWeight(QFont::Normal);
  fmt.setFontItalic(false);
  // A new block is opened before each line except the first, so the text does not begin with an
  // empty line.
  if (!redtResultado->document()->isEmpty()) c.insertBlock();
  c.insertText(texto, fmt);
  redtResultado->setTextCursor(c);
  linhas_.emplace_back(texto, cor);
}

// Only the newest entry counts, with the higher id deciding between equal dates. A customer
// without history gets "N", which the loop treats as not blocked.
QString TF_ExpedicaoNovoConsultaClienteSefaz::UltimoTipoBloqueioCliente(double cliente) {
  return db::withQuery([&](db::Query& q) {
    q.sql().setText(
        "SELECT TIPO FROM VARNO_FIN.HISTORICO_BLOQUEIO_CLIENTE WHERE CODIGO_CLIENTE = :CLIENTE "
        "ORDER BY DATA DESC, ID_HISTORICO_BLOQUEIO DESC");
    q.paramByName("CLIENTE").setAsFloat(cliente);
    q.open();
    return q.isEmpty() ? QString("N") : QString::fromStdString(q.fieldByName("TIPO").asString());
  });
}

// An answer text is stored as a file with the occurrence; without one, both file columns are
// written as null.
void TF_ExpedicaoNovoConsultaClienteSefaz::GravaOcorrenciaCliente(const QString& cnpj, const QString& historico,
                                                                  const QString& tipo, const QString& resposta,
                                                                  double cliente) {
  db::withQuery([&](db::Query& q) {
    q.sql().setText(
        "INSERT INTO VARNO_FIN.OCORRENCIA_CLIENTE (SEQUENCIAL_OCORRENCIA_CLIENTE, CODIGO_CLIENTE, DATA, "
        "TIPO_CONSULTA, TIPO_OCORRENCIA, HISTORICO, DATA_CRIACAO, USUARIO, ARQUIVO, NOME_ARQUIVO) "
        "VALUES (VARNO_FIN.SQ_OCORRENCIA_CLIENTE.NEXTVAL, :CODIGO_CLIENTE, SYSDATE, :TIPO_CONSULTA, 0, "
        ":HISTORICO, SYSDATE, USER, :ARQUIVO, :NOME_ARQUIVO)");
    q.paramByName("CODIGO_CLIENTE").setAsFloat(cliente);
    q.paramByName("TIPO_CONSULTA").setAsString(tipo.toStdString());
    q.paramByName("HISTORICO").setAsString(historico.toStdString());
    if (!resposta.isEmpty()) {
      q.paramByName("ARQUIVO").setAsMemo(comQuebras(resposta).toStdString());
      // The name is the CNPJ followed by day, month and four-digit year, so two answers for one
      // customer on the same day carry the same name.
      q.paramByName("NOME_ARQUIVO")
          .setAsString((cnpj + QDate::currentDate().toString("ddMMyyyy") + ".xml").toStdString());
    } else {
      // The type is set explicitly because a parameter without a value has none to take it from.
      q.paramByName("ARQUIVO").setDataType(db::FieldType::Memo);
      q.paramByName("ARQUIVO").clear();
      q.paramByName("NOME_ARQUIVO").setDataType(db::FieldType::String);
      q.paramByName("NOME_ARQUIVO").clear();
    }
    q.execSql();
  });
}

// The entry has type 'B', so UltimoTipoBloqueioCliente reports the customer as blocked until a
// newer entry replaces it, and later checks skip the registry request.
void TF_ExpedicaoNovoConsultaClienteSefaz::GravaHistoricoBloqueio(double cliente) {
  db::exec(
      "INSERT INTO VARNO_FIN.HISTORICO_BLOQUEIO_CLIENTE (ID_HISTORICO_BLOQUEIO, DATA, MOTIVO, TIPO, "
      "CODIGO_CLIENTE, USUARIO, TIPO_MOTIVO) VALUES (VARNO_FIN.SQ_HISTORICO_BLOQUEIO_CLIENTE.NEXTVAL, SYSDATE, "
      "'NEGATIVADO - INATIVO NA SEFAZ', 'B', :CODIGO_CLIENTE, USER, 7)",
      {{"CODIGO_CLIENTE", cliente}});
}

// One statement serves both kinds of customer. With tipo 1 the first DECODE takes the new status
// and the second gives SITUACAO_SEFAZ_REMESSA its own value back; with tipo 2 it is the other way
// round.
void TF_ExpedicaoNovoConsultaClienteSefaz::AtualizaSituacaoSefazPedido(const QString& situacao, int tipo,
                                                                       double pedido) {
  db::exec(
      "UPDATE VARNO_VEN.PEDIDO "
      "SET SITUACAO_SEFAZ_EXPEDICAO = DECODE(:TIPO, 1, :SITUACAO, SITUACAO_SEFAZ_EXPEDICAO), "
      "SITUACAO_SEFAZ_REMESSA = DECODE(:TIPO, 2, :SITUACAO, SITUACAO_SEFAZ_REMESSA) "
      "WHERE SEQUENCIAL_PEDIDO = :PEDIDO",
      {{"TIPO", static_cast<double>(tipo)}, {"SITUACAO", situacao.toStdString()}, {"PEDIDO", pedido}});
}

// Collects the customer codes separated by a carriage return, as in "12\r57". A customer blocked
// in several rows is listed once for each row.
void TF_ExpedicaoNovoConsultaClienteSefaz::acrescentaBloqueado(double cliente) {
  bloqueado = true;
  if (!sMsg.isEmpty()) sMsg += '\r';
  sMsg += QString::number(static_cast<long long>(cliente));
}

// Handles one row per order and customer role, and each row ends as enabled, blocked, exempt or
// not checked. The results are reset first, so a repeated run does not add to the previous counts,
// and a manifest without rows leaves them at their reset values.
void TF_ExpedicaoNovoConsultaClienteSefaz::ConsultaClientesRomaneio(double romaneio) {
  bloqueado = false;
  qtdeNaoConsultado = 0;
  sMsg.clear();

  db::Query q;
  // UNION removes equal rows, but TIPO_CONSULTA keeps the order's customer and the remittance
  // customer apart, so one order can give two rows. TOTAL repeats the full row count on each row,
  // which lets the progress range be set from the first.
  q.sql().setText(kSqlClientes);
  q.paramByName("ROMANEIO").setAsFloat(romaneio);
  q.open();
  if (q.isEmpty()) {
    AdicionaLinhaResultado("NÃO EXISTEM PEDIDOS PARA CONSULTAR", kPreto);
    return;
  }
  barraProgressoConsulta->setRange(0, static_cast<int>(q.fieldByName("TOTAL").asInteger()));
  barraProgressoConsulta->setValue(0);
  lblConsultandoRomaneio->setText("Consultando o Romaneio... " + QString::fromStdString(db::floatText(romaneio)));
  AdicionaLinhaResultado(kRegua, kPreto);
  AdicionaLinhaResultado(kTitulo, kPreto);
  AdicionaLinhaResultado(kRegua, kPreto);

  for (q.first(); !q.eof(); q.next()) {
    // Advanced at the top of the loop, so rows that leave early through continue are counted too.
    barraProgressoConsulta->setValue(barraProgressoConsulta->value() + 1);
    double pedido = q.fieldByName("SEQUENCIAL_PEDIDO").asFloat();
    int tipo = static_cast<int>(q.fieldByName("TIPO_CONSULTA").asInteger());
    double empresa = q.fieldByName("CODIGO_EMPRESA").asFloat();
    double cliente = q.fieldByName("CODIGO_CLIENTE").asFloat();
    QString cgc = QString::fromStdString(q.fieldByName("CGC").asString());
    QString uf = QString::fromStdString(q.fieldByName("UF").asString());
    // Order 1234 of customer 57 starts as "|    1234|      57-", followed by the name, which the
    // query has padded to 22 characters.
    QString prefixo = "|" + inteiro8(pedido) + "|" + inteiro8(cliente) + "-" +
                      QString::fromStdString(q.fieldByName("NOME_FANTASIA").asString()) + "|";

    // A customer already blocked is neither asked about nor given a new status on the order, but
    // still counts as blocked for the manifest.
    if (UltimoTipoBloqueioCliente(cliente) == "B") {
      AdicionaLinhaResultado(prefixo + " NAO CONSULTADO  |     SIM    |", kVermelho);
      acrescentaBloqueado(cliente);
      continue;
    }
    // Only customers of type "J" are looked up in the registry; the others are marked "H" on the
    // order without a request.
    if (q.fieldByName("TIPO_PESSOA").asString() != "J") {
      AdicionaLinhaResultado(prefixo + " HABILITADO      |     NÃO    |", kVerde);
      AtualizaSituacaoSefazPedido("H", tipo, pedido);
      continue;
    }
    try {
      // Codes as handled below: 0 is enabled, 1 is blocked, -1 with a registry status is exempt,
      // and everything else is not checked.
      int r = F_SEFAZ->ConsultaCNPJ(empresa, cgc, uf);
      QString resposta = F_SEFAZ->XMLCadastro.XML;
      // Without a registry status nothing was learnt about the customer (no answer,
      // the manager's failure): not checked, never exempt.
      if (r == -1 && F_SEFAZ->XMLCadastro.SituacaoRetorno.trimmed().isEmpty()) r = 9;
      switch (r) {
        case 0:
          GravaOcorrenciaCliente(cgc, kConsultaAutomatica, "Z", resposta, cliente);
          AtualizaSituacaoSefazPedido("H", tipo, pedido);
          AdicionaLinhaResultado(prefixo + " HABILITADO      |     NÃO    |", kVerde);
          break;
        case 1:
          GravaOcorrenciaCliente(cgc, kConsultaAutomatica, "Z", resposta, cliente);
          // Written during the loop, so a later row of the same customer meets the 'B' test above
          // and makes no second request.
          GravaHistoricoBloqueio(cliente);
          AtualizaSituacaoSefazPedido("B", tipo, pedido);
          AdicionaLinhaResultado(prefixo + " BLOQUEADO       |     SIM    |", kVermelho);
          acrescentaBloqueado(cliente);
          break;
        case -1:
          GravaOcorrenciaCliente(cgc, kConsultaAutomatica, "Z", resposta, cliente);
          // An exempt customer gets the same "H" on the order as an enabled one; the difference
          // shows only in the text line.
          AtualizaSituacaoSefazPedido("H", tipo, pedido);
          AdicionaLinhaResultado(prefixo + " ISENTO          |     NÃO    |", kVerde);
          break;
        // Takes in the 9 set above. The occurrence is still recorded, with the connection message
        // as its history, and the order gets "N".
        default:
          GravaOcorrenciaCliente(cgc, kSemConexao, "Z", resposta, cliente);
          AtualizaSituacaoSefazPedido("N", tipo, pedido);
          AdicionaLinhaResultado(prefixo + " NAO CONSULTADO  |     NÃO    |", kPreto);
          qtdeNaoConsultado += 1;
          break;
      }
    } catch (const std::exception&) {
      // One failing row does not stop the others. The catch also covers the database writes above,
      // so a row can land here after its answer has been received, and writes made before the
      // failure are not undone here.
      AdicionaLinhaResultado("***ERRO NA CONSULTA A SEFAZ***", kVermelho);
      // The customer was not checked: releasing its order needs the same consent.
      qtdeNaoConsultado += 1;
    }
  }
  AdicionaLinhaResultado(kRegua, kPreto);
}

// Needs two things in turn: the permission flag in the user's employee record, then the password.
// A missing permission ends in silentAbort instead of a false return; false means that the dialog
// ended without a confirmed password.
bool TF_ExpedicaoNovoConsultaClienteSefaz::validarPedidosSemConsulta() {
  db::Value libera = db::scalar("SELECT LIBERA_PEDIDO_SEM_SINTEGRA FROM VARNO_RH.FUNCIONARIO WHERE USERNAME = :USUARIO",
                                {{"USUARIO", QString::fromStdString(common::RetornaUsuario()).trimmed().toStdString()}});
  // No employee row and an empty flag both arrive as null, and both refuse.
  if (libera.isNull() || libera.asFloat() != 1) {
    ui::prompts().warning("Usuário sem permissão para Liberar Romaneio");
    ui::silentAbort();
  }
  bool conectou = false;
  try {
    std::unique_ptr<common::TF_ExpedicaoLogin> login(new common::TF_ExpedicaoLogin(this));
    // The global points to the dialog only while it is open. It is cleared on the normal and on
    // the exception path, because the unique_ptr destroys the form when the try block is left.
    common::F_ExpedicaoLogin = login.get();
    login->showModal();
    // Copied out here, since the form no longer exists after the block.
    conectou = login->Conectou;
    common::F_ExpedicaoLogin = nullptr;
  } catch (...) {
    common::F_ExpedicaoLogin = nullptr;
    // An error while showing the dialog aborts the operation, so it is not mistaken for a refused
    // password.
    ui::silentAbort();
  }
  return conectou;
}

}  // namespace varno::lookup
