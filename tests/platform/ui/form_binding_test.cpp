// Binding a Designer form's data-aware controls to their datasets by role.
#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>
#include <stdexcept>

#include "platform/db/MemTable.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormBinding.h"
#include "ui_binding_test_form.h"

using namespace varno;
using namespace varno::ui;

namespace {

// The form is declared after the tables and data sources, so it is destroyed before them and its
// controls go while their sources still exist.
struct FormBindingTest : ::testing::Test {
  db::MemTable clientes;
  db::MemTable cidades;
  DataSource dsClientes{&clientes};
  DataSource dsCidades{&cidades};
  Form form;
  QWidget* painel = nullptr;
  Ui::BindingTestForm ui;

  void SetUp() override {
    clientes.setName("Q_Cliente");
    clientes.addField("NOME", db::FieldType::String, 20);
    clientes.addField("ATIVO", db::FieldType::String, 1);
    clientes.addField("TIPO", db::FieldType::String, 2);
    clientes.addField("CIDADE", db::FieldType::Float);
    clientes.addField("OBS", db::FieldType::Memo);
    clientes.addField("DESDE", db::FieldType::DateTime);
    clientes.open();
    clientes.append();
    clientes.fieldByName("OBS").setAsString("Cliente antigo");
    clientes.fieldByName("DESDE").setAsString("15/03/2020");
    clientes.fieldByName("NOME").setAsString("Ana");
    clientes.fieldByName("ATIVO").setAsString("1");
    clientes.fieldByName("TIPO").setAsString("TE");
    // Matches the CODIGO of the second city, so the lookup has to show Porto Alegre.
    clientes.fieldByName("CIDADE").setAsFloat(20);
    clientes.post();

    cidades.setName("Q_Cidade");
    cidades.addField("CODIGO", db::FieldType::Float);
    cidades.addField("NOME", db::FieldType::String, 30);
    cidades.open();
    for (auto [c, n] : {std::pair{10, "Campinas"}, std::pair{20, "Porto Alegre"}}) {
      cidades.append();
      cidades.fieldByName("CODIGO").setAsFloat(c);
      cidades.fieldByName("NOME").setAsString(n);
      cidades.post();
    }
    clientes.first();
    // Leaves the city table on Campinas. A lookup that shows Porto Alegre must therefore have
    // searched by key instead of reading the current record.
    cidades.first();

    painel = new QWidget(&form);
    // The panel is a child of the form, so form.componentRef finds the generated controls by their
    // object names.
    ui.setupUi(painel);
    new QVBoxLayout(&form);
    form.layout()->addWidget(painel);
  }

  // The keys are the names that controls carry in their dataSource and listSource properties. A
  // name absent from this map makes the binding throw.
  DataSourceRoles roles() { return {{"Cliente", &dsClientes}, {"Cidades", &dsCidades}}; }

  // A control added by hand, as a form file would carry it.
  template <class T>
  T* controle(const char* nome, const char* papel, const char* campo) {
    auto* w = new T(painel);
    w->setObjectName(nome);
    // A null argument leaves the property unset, while an empty string sets it to empty. The tests
    // use both, and each gives a different error.
    if (papel) w->setProperty("dataSource", QString::fromLatin1(papel));
    if (campo) w->setProperty("dataField", QString::fromLatin1(campo));
    return w;
  }

  // Binds the panel and expects a std::logic_error whose message contains trecho. Any other
  // exception type passes through and fails the test, and FAIL returns from this helper without
  // throwing.
  void esperaFalha(const char* trecho) {
    try {
      bindDataControls(painel, roles());
      FAIL() << "bound without complaint; expected " << trecho;
    } catch (const std::logic_error& e) {
      EXPECT_NE(std::string(e.what()).find(trecho), std::string::npos) << e.what();
    }
  }
};

TEST_F(FormBindingTest, BindsEveryControlOfTheFormToItsRoleAndField) {
  // Nine controls are bound, the same nine looked up below. The lookup combo uses two roles, one
  // for its record and one for its list, but counts once.
  EXPECT_EQ(bindDataControls(painel, roles()), 9);
  auto& nome = form.componentRef<DbEdit>("edtNome");
  EXPECT_EQ(nome.dataSource(), &dsClientes);
  EXPECT_EQ(nome.text(), "Ana");
  EXPECT_EQ(form.componentRef<DbText>("txtNome").text(), "Ana");
  EXPECT_TRUE(form.componentRef<DbCheckBox>("chkAtivo").isChecked());
  // Items from the form, stored values from itemValues.
  auto& tipo = form.componentRef<DbComboBox>("cbTipo");
  // The field holds TE, the second of the stored values PR and TE, so the second item is shown.
  EXPECT_EQ(tipo.currentText(), "Terceiros");
  // The lookup list from its own role.
  auto& cidade = form.componentRef<DbLookupCombo>("cbCidade");
  EXPECT_EQ(cidade.listSource(), &dsCidades);
  EXPECT_EQ(cidade.currentText(), "Porto Alegre");
  EXPECT_EQ(form.componentRef<DataGrid>("grdCidades").dataSource(), &dsCidades);
  EXPECT_EQ(form.componentRef<DbMemo>("memObs").toPlainText(), "Cliente antigo");
  EXPECT_EQ(form.componentRef<DbDateEdit>("edtDesde").text(), "15/03/2020");
  EXPECT_EQ(form.componentRef<DbRadioGroup>("rgTipo").dataSource(), &dsClientes);

  // The controls write through the bound fields.
  tipo.setCurrentIndex(0);
  // Qt does not emit activated when code changes the index, so the signal is sent by hand to stand
  // for the user's choice. Index 0 writes PR.
  emit tipo.activated(0);
  EXPECT_EQ(clientes.fieldByName("TIPO").asString(), "PR");

  // Binding again changes nothing (a screen binds its header each time it shows).
  EXPECT_EQ(bindDataControls(painel, roles()), 9);
  // Still two items, so a second binding does not append the list again.
  EXPECT_EQ(tipo.count(), 2);
  EXPECT_EQ(nome.text(), "Ana");
}

// A screen keeps a dialog of its own as a child window (the manifest editor its assembly
// window): binding the screen, on every showing, leaves the dialog's controls to the dialog.
TEST_F(FormBindingTest, AWindowLivingUnderTheFormKeepsItsOwnBinding) {
  // The dialog's controls use the role Pedido, which roles() does not know. If binding the form
  // went down into the dialog, it would throw.
  db::MemTable pedidos;
  pedidos.addField("NUMERO", db::FieldType::Float);
  pedidos.open();
  DataSource dsPedidos{&pedidos};
  auto* dialogo = new Form(&form);
  // The test depends on this: a Form with a parent is still a window, and that is where the outer
  // binding stops.
  ASSERT_TRUE(dialogo->isWindow());
  auto* corpo = new QWidget(dialogo);
  auto* numero = new DbEdit(corpo);
  numero->setObjectName("edtNumero");
  numero->setProperty("dataSource", QStringLiteral("Pedido"));
  numero->setProperty("dataField", QStringLiteral("NUMERO"));
  auto* grade = new DataGrid(corpo);
  grade->setProperty("dataSource", QStringLiteral("Pedido"));
  EXPECT_EQ(bindDataControls(corpo, {{"Pedido", &dsPedidos}}), 2);
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    // Binds from the form itself and not from painel, because the dialog hangs under the form. The
    // count stays at nine without the dialog's two controls.
    EXPECT_EQ(bindDataControls(&form, roles()), 9);
    EXPECT_EQ(numero->dataSource(), &dsPedidos);
    EXPECT_EQ(grade->dataSource(), &dsPedidos);
  }
}

TEST_F(FormBindingTest, ARoleMapsToAnotherSourceWhenBoundAgain) {
  db::MemTable outros;
  // The replacement table needs every field that the form's Cliente controls name, since a field
  // missing from a table that has fields makes the binding throw.
  outros.addField("NOME", db::FieldType::String, 20);
  outros.addField("ATIVO", db::FieldType::String, 1);
  outros.addField("TIPO", db::FieldType::String, 2);
  outros.addField("CIDADE", db::FieldType::Float);
  outros.addField("OBS", db::FieldType::Memo);
  outros.addField("DESDE", db::FieldType::DateTime);
  outros.open();
  outros.append();
  outros.fieldByName("NOME").setAsString("Bruno");
  outros.post();
  DataSource dsOutros{&outros};
  bindDataControls(painel, roles());
  // The second map replaces the first for controls already bound, and the edit shows the new
  // table's record at once.
  bindDataControls(painel, {{"Cliente", &dsOutros}, {"Cidades", &dsCidades}});
  EXPECT_EQ(form.componentRef<DbEdit>("edtNome").dataSource(), &dsOutros);
  EXPECT_EQ(form.componentRef<DbEdit>("edtNome").text(), "Bruno");
}

TEST_F(FormBindingTest, AnUnknownRoleThrows) {
  controle<DbEdit>("edtPerdido", "Fornecedor", "NOME");
  esperaFalha("unknown data source role Fornecedor");
}

TEST_F(FormBindingTest, AnUnknownLookupListRoleThrows) {
  // The control's own role and field are valid, so the error can come from the list role alone.
  auto* c = controle<DbLookupCombo>("cbPerdido", "Cliente", "CIDADE");
  c->setProperty("listSource", QStringLiteral("Estados"));
  c->setProperty("keyField", QStringLiteral("UF"));
  c->setProperty("listField", QStringLiteral("UF"));
  esperaFalha("unknown data source role Estados");
}

TEST_F(FormBindingTest, AnUnknownFieldThrowsNamingTheControl) {
  struct Caso {
    const char* campo;
    const char* esperado;
  };
  for (const Caso& c : {Caso{"RAZAO", "edtErrado: no field RAZAO in Q_Cliente"}, Caso{"", "edtErrado: no field named"}}) {
    SCOPED_TRACE(c.campo);
    auto* e = controle<DbEdit>("edtErrado", "Cliente", c.campo);
    esperaFalha(c.esperado);
    // Removes the faulty control before the next pass, which creates another with the same name
    // and must fail for its own reason.
    delete e;
  }
  auto* lookup = form.findChild<DbLookupCombo*>("cbCidade");
  // The list field is checked against the list's dataset, so the message names Q_Cidade and not
  // Q_Cliente, where the key is stored.
  lookup->setProperty("listField", QStringLiteral("DESCRICAO"));
  esperaFalha("cbCidade: no field DESCRICAO in Q_Cidade");
}

TEST_F(FormBindingTest, MisplacedBindingPropertiesThrow) {
  struct Caso {
    // Builds the faulty control inside the loop, so each case is bound with one mistake present
    // and no error hides another.
    std::function<QWidget*()> cria;
    const char* esperado;
  };
  const Caso casos[] = {
      {[&] { return controle<DbEdit>("edtSemPapel", nullptr, "NOME"); }, "edtSemPapel: a field without a data source role"},
      {[&] { return controle<QLabel>("lblComDados", "Cliente", "NOME"); }, "lblComDados: not a data-aware control"},
      {[&] {
         auto* c = controle<DbComboBox>("cbValores", "Cliente", "TIPO");
         // Two items against one stored value. The lists are paired by position, so a difference
         // in length is refused.
         c->addItems({"A", "B"});
         c->setProperty("itemValues", QStringList{"A"});
         return c;
       },
       "cbValores: itemValues does not match the items"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.esperado);
    QWidget* w = c.cria();
    esperaFalha(c.esperado);
    delete w;
  }
}

TEST_F(FormBindingTest, ADatasetWithoutFieldsYetIsBoundUnchecked) {
  cidades.close();
  db::MemTable vazio;  // a query not yet run has no fields
  DataSource dsVazio{&vazio};
  // QUALQUER exists nowhere. The binding accepts it because a dataset without fields gives nothing
  // to check against.
  controle<DbEdit>("edtDepois", "Depois", "QUALQUER");
  // The form's nine controls plus the one added here.
  EXPECT_EQ(bindDataControls(painel, {{"Cliente", &dsClientes}, {"Cidades", &dsCidades}, {"Depois", &dsVazio}}), 10);
  EXPECT_EQ(form.componentRef<DbEdit>("edtDepois").dataSource(), &dsVazio);
}

TEST_F(FormBindingTest, ARoleDeclaredWithoutSourceLeavesItsControlsUnboundButSetsTheirLists) {
  // A role mapped to null is declared but has no source yet, unlike a role missing from the map,
  // which throws. Its controls are still counted.
  EXPECT_EQ(bindDataControls(painel, {{"Cliente", nullptr}, {"Cidades", &dsCidades}}), 9);
  auto& cidade = form.componentRef<DbLookupCombo>("cbCidade");
  EXPECT_EQ(cidade.dataSource(), nullptr);
  EXPECT_EQ(cidade.listSource(), &dsCidades);
  // The list comes from Cidades, which has a source, so both cities are loaded although the combo
  // has no record to show.
  EXPECT_EQ(cidade.count(), 2);
  EXPECT_EQ(form.componentRef<DbComboBox>("cbTipo").itemValues(), (QStringList{"PR", "TE"}));
  EXPECT_EQ(form.componentRef<DbEdit>("edtNome").text(), "");
  // The record's source arrives later.
  bindDataControls(painel, roles());
  EXPECT_EQ(form.componentRef<DbEdit>("edtNome").text(), "Ana");
  EXPECT_EQ(cidade.currentText(), "Porto Alegre");
}

}  // namespace
