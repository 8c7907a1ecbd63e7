/*
 * Finds postal codes through the web service and records the result in the database. Consulta asks
 * for one code, fills Dados and calls SincronizaTabelas to store the city and the code.
 * B_LocalizaClick searches by address and loads the hits into the in-memory table behind the grid.
 * Pesquisa shows the dialog and hands the chosen row's code to Consulta, so both ways end with the
 * same Dados. Both requests carry a hash and a session text built from database queries and
 * settings.
 */
#include "lookup/U_CEP.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <chrono>
#include <limits>

#include "common/RotinasBanco.h"
#include "lookup/IKTVCep.h"
#include "platform/db/Query.h"
#include "platform/net/Md5.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"

namespace varno::lookup {

namespace {

// setText does not emit textEdited, so the handler does not call itself. It does move the cursor
// to the end, which is why the position is saved and put back; otherwise typing in the middle of a
// word would jump.
QLineEdit* upperEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    int pos = e->cursorPosition();
    e->setText(t.toUpper());
    e->setCursorPosition(pos);
  });
  return e;
}

// Converts to upper case again because textEdited fires only for edits by the user, not for text
// set from code.
std::string texto(const QLineEdit* e) { return e->text().toUpper().toStdString(); }

}  // namespace

// The order of the five parts is part of the result: swapping two of them gives another digest.
// Without a matching company row the database name and CNPJ stay empty and the digest is made from
// the settings alone.
std::string HashAutenticacaoCep() {
  std::string banco, cnpj;
  db::withQuery([&](db::Query& q) {
    q.sql().setText(
        "SELECT SUBSTR(UPPER(SYS_CONTEXT('USERENV', 'DB_NAME')), 1, 100) BANCO, "
        "SUBSTR(VARNO.SO_NUMERO(E.CGC), 1, 100) CNPJ "
        "FROM VARNO_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = VARNO.PKG_VARNO.GET_EMPRESA");
    q.open();
    if (!q.isEmpty()) {
      banco = q.fieldByName("BANCO").asString();
      cnpj = q.fieldByName("CNPJ").asString();
    }
  });
  std::string prefixo = common::RetornaConfiguracao("WS_CEP_TOKEN_PREFIXO").asString();
  std::string modulo = common::RetornaConfiguracao("WS_CEP_TOKEN_MODULO").asString();
  std::string sufixo = common::RetornaConfiguracao("WS_CEP_TOKEN_SUFIXO").asString();
  return net::md5Hex(prefixo + banco + cnpj + modulo + sufixo);
}

std::string InfoSessaoCep() {
  return db::withQuery([](db::Query& q) {
    q.sql().setText(
        "SELECT 'SR:' || SYS_CONTEXT('USERENV', 'SERVER_HOST') || ' CL:' || SYS_CONTEXT('USERENV', 'HOST') || "
        "' DB:' || SYS_CONTEXT('USERENV', 'DB_NAME') || ' U:' || SYS_CONTEXT('USERENV', 'OS_USER') || "
        "' UC:' || SYS_CONTEXT('USERENV', 'SESSION_USER') INFO FROM DUAL");
    q.open();
    return q.isEmpty() ? std::string() : q.fieldByName("INFO").asString();
  });
}

// Expects plain digits. Fewer than five characters get the hyphen at the end, so "0131" becomes
// "0131-" and an empty text becomes "-".
QString FormataCep(const QString& digitos) {
  QString c = digitos;
  if (c.size() >= 5)
    c.insert(5, '-');
  else
    c.append('-');
  return c;
}

TF_CEP::TF_CEP(QWidget* parent) : ui::Form(parent) {
  setObjectName("F_CEP");
  setWindowTitle("Pesquisa CEP");
  setStyleSheet("QDialog { background: white; }");
  setEnterKey(EnterKey::Normal);

  auto* root = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  B_OK = new QPushButton("&OK", this);
  B_OK->setObjectName("B_OK");
  B_Cancela = new QPushButton("&Cancela", this);
  B_Cancela->setObjectName("B_Cancela");
  B_Localiza = new QPushButton("&Localizar", this);
  B_Localiza->setObjectName("B_Localiza");
  bar->addWidget(B_OK);
  bar->addWidget(B_Cancela);
  bar->addWidget(B_Localiza);
  bar->addStretch();
  root->addLayout(bar);

  auto* top = new QHBoxLayout;
  // Stacks a label above its input and adds the pair as the next column, so the calls below set
  // the order on screen.
  auto field = [&](const char* label, QWidget* w) {
    auto* col = new QVBoxLayout;
    col->addWidget(new QLabel(label, this));
    col->addWidget(w);
    top->addLayout(col);
  };
  edtEnd = upperEdit(this, "edtEnd");
  edtBairro = upperEdit(this, "edtBairro");
  edtMunic = upperEdit(this, "edtMunic");
  edtUf = upperEdit(this, "edtUf");
  spnLimite = new QSpinBox(this);
  spnLimite->setObjectName("spnLimite");
  // Spans the whole int range, so the number goes to the service as entered; 30 is only the
  // starting value.
  spnLimite->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  spnLimite->setValue(30);
  field("Endereço", edtEnd);
  field("Bairro", edtBairro);
  field("Município", edtMunic);
  field("UF", edtUf);
  field("Limitar ao máximo", spnLimite);
  root->addLayout(top);

  CDS.setName("CDS");
  // Nine characters hold the hyphenated form: five digits, the hyphen and three digits.
  CDS.addField("Cep", db::FieldType::String, 9);
  CDS.addField("Endereco", db::FieldType::String, 100);
  CDS.addField("Bairro", db::FieldType::String, 100);
  CDS.addField("Municipio", db::FieldType::String, 100);
  CDS.addField("Uf", db::FieldType::String, 2);
  DS.setDataset(&CDS);
  cxGrid1 = new ui::DataGrid(this);
  cxGrid1->setObjectName("cxGrid1");
  cxGrid1->setDataSource(&DS);
  for (const char* f : {"Cep", "Endereco", "Bairro", "Municipio", "Uf"}) {
    ui::GridColumn c;
    c.fieldName = f;
    c.title = QString(f).toUpper() == "UF" ? "UF" : (QString(f) == "Cep" ? "CEP" : f);
    c.readOnly = true;
    cxGrid1->addColumn(c);
  }
  cxGrid1->setReadOnly(true);
  root->addWidget(cxGrid1, 1);
  resize(640, 400);

  ui::connectGuarded(B_OK, &QPushButton::clicked, this, [this](bool) { B_OKClick(); });
  ui::connectGuarded(B_Cancela, &QPushButton::clicked, this, [this](bool) { B_CancelaClick(); });
  ui::connectGuarded(B_Localiza, &QPushButton::clicked, this, [this](bool) { B_LocalizaClick(); });
  ui::connectGuarded(cxGrid1, &ui::DataGrid::cellDoubleClicked, this, [this](int, int) { cxGrid1DBTableView1DblClick(); });
  // Pop-up menu keys: F3 searches, Enter confirms, Esc cancels.
  onF3 = [this](QWidget*) { ui::guard([this] { Pesquisar1Click(); }); };
  onEscape = [this] { Cancela1Click(); };
  onKeyDown = [this](QWidget*, QKeyEvent* ev, bool& handled) {
    // Qt reports the main Enter key and the one on the keypad as different keys; both confirm.
    if (ev->key() == Qt::Key_Return || ev->key() == Qt::Key_Enter) {
      handled = true;
      ui::guard([this] { OK1Click(); });
    }
  };
}

TF_CEP::~TF_CEP() { runDestroy(); }

// Builds a new client from the time-out fields as they are at that moment, so a changed value
// applies from the next request. The caller must keep it alive as long as the service object,
// which holds only a pointer to it.
std::unique_ptr<net::HttpClient> TF_CEP::cliente() {
  auto http = std::make_unique<net::HttpClient>();
  http->setConnectTimeout(std::chrono::milliseconds(connectTimeoutMs));
  http->setReadTimeout(std::chrono::milliseconds(readTimeoutMs));
  http->setDeadline(std::chrono::milliseconds(deadlineMs));
  return http;
}

void TF_CEP::Inicializa() { Dados = TDadosCEP{}; }

// The shape test looks only at the length and the hyphen: "01310100" has eight characters and
// returns -1 with Dados untouched. Past that test Dados is reset first, so a code that is not
// found leaves it empty. After a 9 it may be partly filled, for example when the service answered
// but the tables could not be written.
int TF_CEP::Consulta(const QString& pCEP) {
  if (pCEP.size() != 9 || pCEP[5] != '-') return -1;
  try {
    Inicializa();
    QString cep = QString(pCEP).remove('-');
    auto http = cliente();
    auto servico = GetIKTVCep(false, {}, http.get());
    std::string info = InfoSessaoCep();
    std::string hash = HashAutenticacaoCep();
    CepStructArray r = servico->ConsultaCep(hash, cep.toStdString(), info);
    if (r.empty()) return -1;
    // Only the first record counts, even when the service returns several.
    const CepStruct& e = r.front();
    Dados.CodigoMunicipio = QString::fromStdString(e.cod_munic);
    Dados.CEP = FormataCep(QString::fromStdString(e.cep));
    Dados.Endereco = QString::fromStdString(e.endereco);
    Dados.UF = QString::fromStdString(e.uf);
    Dados.Municipio = QString::fromStdString(e.nome_munic);
    Dados.Bairro = QString::fromStdString(e.bairro);
    // Runs last because it reads the city, state and code from Dados and adds IDCidade to it. An
    // exception there also ends as 9.
    SincronizaTabelas();
    return 0;
  } catch (const std::exception&) {
    return 9;
  }
}

// Adds what is absent and leaves existing rows as they are. The city is matched by state and exact
// name, not by its IBGE code. It has to come before the postal code, whose row stores the IDCidade
// settled here.
void TF_CEP::SincronizaTabelas() {
  db::Value idCidade = db::scalar(
      "SELECT ID_CIDADE FROM VARNO_FIN.CIDADE WHERE UF = :UF AND DESCRICAO = :DESCRICAO",
      {{"UF", Dados.UF.toStdString()}, {"DESCRICAO", Dados.Municipio.toStdString()}});
  if (!idCidade.isNull()) {
    Dados.IDCidade = idCidade.asFloat();
  } else {
    double ibge = 0;
    // Parsed before a sequence number is drawn or a row inserted, so an unreadable code stops the
    // method with nothing written. The code is needed only for a new city.
    if (!db::parseFloatText(Dados.CodigoMunicipio.toStdString(), ibge))
      throw std::runtime_error("'" + Dados.CodigoMunicipio.toStdString() + "' is not a valid floating point value");
    // The one number drawn serves as both ID_CIDADE and CODIGO.
    Dados.IDCidade = common::ProximoSequencial("VARNO_FIN.SQ_CIDADE");
    db::exec(
        "INSERT INTO VARNO_FIN.CIDADE (ID_CIDADE, CODIGO, DESCRICAO, UF, CODIGO_MUNICIPIO_IBGE) "
        "VALUES (:ID_CIDADE, :CODIGO, :DESCRICAO, :UF, :CODIGO_MUNICIPIO_IBGE)",
        {{"ID_CIDADE", Dados.IDCidade},
         {"CODIGO", Dados.IDCidade},
         {"DESCRICAO", Dados.Municipio.toStdString()},
         {"UF", Dados.UF.toStdString()},
         {"CODIGO_MUNICIPIO_IBGE", ibge}});
  }
  // The key is the hyphenated form, as in "01310-100", the same text the insert below stores.
  db::Value cep = db::scalar("SELECT CEP FROM VARNO_FIN.CEP WHERE CEP = :CEP", {{"CEP", Dados.CEP.toStdString()}});
  if (cep.isNull()) {
    db::exec(
        "INSERT INTO VARNO_FIN.CEP (CEP, LOGRADOURO, CODIGO_CIDADE, BAIRRO) "
        "VALUES (:CEP, :LOGRADOURO, :CODIGO_CIDADE, :BAIRRO)",
        {{"CEP", Dados.CEP.toStdString()},
         {"LOGRADOURO", Dados.Endereco.toStdString()},
         {"CODIGO_CIDADE", Dados.IDCidade},
         {"BAIRRO", Dados.Bairro.toStdString()}});
  }
}

// The service is asked before the table is emptied, so a failed request leaves the previous hits
// in the grid. Exceptions are not caught here; the guarded button and F3 handlers deal with them.
void TF_CEP::B_LocalizaClick() {
  auto http = cliente();
  auto servico = GetIKTVCep(false, {}, http.get());
  CepStructArray r = servico->ConsultaEndereco(HashAutenticacaoCep(), texto(edtEnd), texto(edtBairro),
                                               texto(edtMunic), texto(edtUf), spnLimite->value(), InfoSessaoCep());
  CDS.close();
  CDS.open();
  CDS.emptyTable();
  for (const auto& e : r) {
    CDS.append();
    // Stored with the hyphen, because Pesquisa passes this text to Consulta, which turns down the
    // bare digits.
    CDS.fieldByName("Cep").setAsString(FormataCep(QString::fromStdString(e.cep)).toStdString());
    CDS.fieldByName("Endereco").setAsString(e.endereco);
    CDS.fieldByName("Bairro").setAsString(e.bairro);
    CDS.fieldByName("Municipio").setAsString(e.nome_munic);
    CDS.fieldByName("Uf").setAsString(e.uf);
    CDS.post();
  }
  // Makes the first hit the current row, so OK without a further choice takes that one.
  CDS.first();
  cxGrid1->setFocus();
}

void TF_CEP::B_OKClick() { setModalResult(ui::mrOk); }
void TF_CEP::B_CancelaClick() { setModalResult(ui::mrCancel); }
void TF_CEP::cxGrid1DBTableView1DblClick() { B_OKClick(); }

// When OK is pressed with no search done or no hits, the code is empty and Consulta returns -1. A
// chosen row is asked for again by its code, since the grid does not hold the municipality code
// that a new city needs.
int TF_CEP::Pesquisa() {
  if (showModal() != ui::mrOk) return -2;
  QString cep = CDS.active() && !CDS.isEmpty() ? QString::fromStdString(CDS.fieldByName("Cep").asString()) : QString();
  return Consulta(cep);
}

}  // namespace varno::lookup
