#pragma once
// "Data_Base" as the library has it, with a company of the manifest tests and its rows, and the
// manifest list on screen for the suites that drive it.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QStringList>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "TestDb.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "manifests/U_Romaneio_Servicos.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"
#include "platform/ui/testing/ScriptedPrompts.h"

namespace varno::manifests::test_support {

constexpr int kEmpresa = 971;

// A company of its own for a suite: freight and export parameters, and ADMIN may use it.
inline void semeiaEmpresa(int codigo, const std::string& razao, const std::string& cgc) {
  const std::string c = std::to_string(codigo);
  test::superExec("INSERT INTO varno_fis.empresa (codigo_empresa, razao_social, cgc, ramo_atividade)"
                  " VALUES (" + c + ", '" + razao + "', '" + cgc + "', 'FRIG') ON CONFLICT DO NOTHING;"
                  "INSERT INTO varno_ven.parametros (codigo_empresa, frete_padrao, ativar_integracao_multi_cte)"
                  " VALUES (" + c + ", 0, 0) ON CONFLICT DO NOTHING;"
                  "INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('ADMIN', " + c +
                  ") ON CONFLICT DO NOTHING;"
                  "INSERT INTO varno_ven.parametro_exportacao (codigo_empresa) VALUES (" + c +
                  ") ON CONFLICT DO NOTHING;");
}

class RomaneioDb : public ::testing::Test {
 protected:
  void SetUp() override {
    conn = std::make_unique<db::Connection>("Data_Base");
    conn->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(), "DATABASE NAME=" + test::databaseName(),
                         "USER NAME=ADMIN", "PASSWORD=" + test::password("ADMIN")});
    conn->open();
    previous = ui::setErrorHandler([this](std::exception_ptr e) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& x) {
        errors << QString::fromUtf8(x.what());
      }
    });
  }
  void TearDown() override {
    ui::setErrorHandler(previous);
    conn.reset();
  }
  static double num(const std::string& sql) { return db::scalar(sql).asFloat(); }
  static std::string txt(const std::string& sql) { return db::scalar(sql).asString(); }
  static std::vector<int> coluna(db::Dataset& d, const char* campo) {
    std::vector<int> out;
    const db::Field& f = d.fieldByName(campo);
    for (int r = 0; r < d.recordCount(); ++r) out.push_back(static_cast<int>(f.asFloatAt(r)));
    return out;
  }
  std::unique_ptr<db::Connection> conn;
  ui::ErrorHandler previous;
  QStringList errors;
};

// True when fn stops with ui::Abort, as a refused check does.
inline bool aborta(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const ui::Abort&) {
    return true;
  }
  return false;
}

// Services that call whatever `s` holds when they are called, so a test can replace one at any
// point of its run (before or after the list made its editor).
inline ServicosRomaneio repassaServicos(ServicosRomaneio& s) {
  auto repassa = [](auto& servico) {
    return [&servico](auto&&... a) { return servico(std::forward<decltype(a)>(a)...); };
  };
  ServicosRomaneio r;
  r.editorRomaneio = repassa(s.editorRomaneio);
  r.validaRomaneio = repassa(s.validaRomaneio);
  r.motivoCancelamento = repassa(s.motivoCancelamento);
  r.consultaClientesSefaz = repassa(s.consultaClientesSefaz);
  r.editor.abreMontagem = repassa(s.editor.abreMontagem);
  r.editor.removePedidos = repassa(s.editor.removePedidos);
  r.editor.moveOrdemCarregamento = repassa(s.editor.moveOrdemCarregamento);
  r.editor.abrePedido = repassa(s.editor.abrePedido);
  r.editor.arquivoArmazem = repassa(s.editor.arquivoArmazem);
  r.editor.pesquisa = repassa(s.editor.pesquisa);
  return r;
}

// The list without an editor and without checks before a row is posted: the suites that drive
// the list alone.
inline ServicosRomaneio servicosSemEditor() {
  ServicosRomaneio s = ServicosRomaneioPadrao();
  s.editorRomaneio = [](TF_Romaneio&, bool, const EstadoEditorRomaneio&) { TelaIndisponivel(); };
  s.validaRomaneio = [](TF_Romaneio&) {};
  return s;
}

// The manifest list of a company on screen, with the real editor and checks, over the suite's
// own base fixture; a test replaces a service in `servicos`. Prompts answers the suite's
// messages; a prompt that no test expects fails the test instead of waiting for a click.
template <class Base = RomaneioDb, class Prompts = uitest::ScriptedPrompts>
class ListaRomaneio : public Base {
 protected:
  // After the suite's rows are in.
  void abreLista(int empresa) {
    this->conn->execute("SELECT varno_pkg_varno.set_empresa(" + std::to_string(empresa) + ")");
    prompts = std::make_unique<Prompts>();
    lista = std::make_unique<TF_Romaneio>(nullptr, repassaServicos(servicos));
    F_Romaneio = lista.get();
    lista->showForm();
  }
  // Before the base's tear-down, so that no form outlives the test.
  void fechaLista() {
    lista.reset();
    F_Romaneio = nullptr;
    prompts.reset();
  }
  // Opens the editor on the manifest through the list and runs the driver inside it; outrasTelas
  // scripts the forms the driver opens. An editor the driver leaves open is cancelled.
  void noEditor(double romaneio, const std::function<void(TF_Romaneio_Detalhe&)>& driver,
                const std::function<void(uitest::ScriptedModalRunner&)>& outrasTelas = {}) {
    ASSERT_TRUE(lista->Q_Romaneio.locate("SEQUENCIAL_ROMANEIO", db::Value(romaneio)));
    uitest::ScriptedModalRunner r;
    if (outrasTelas) outrasTelas(r);
    bool rodou = false;
    r.once("F_Romaneio_Detalhe", [&](ui::Form& f) {
      rodou = true;
      auto& ed = static_cast<TF_Romaneio_Detalhe&>(f);
      driver(ed);
      if (ed.isVisible()) {
        if (lista->Q_Romaneio.isEditing()) lista->Q_Romaneio.cancel();
        ed.setModalResult(ui::mrCancel);
      }
    });
    lista->B_Altera->click();
    EXPECT_TRUE(rodou);
    r.verify();
  }
  ServicosRomaneio servicos = ServicosRomaneioPadrao();
  std::unique_ptr<Prompts> prompts;
  std::unique_ptr<TF_Romaneio> lista;
};

// The other desk: a second session of its own, logged in as a user of the company.
inline std::unique_ptr<db::Connection> outraMesa(const char* nome = "OutraMesa", const std::string& usuario = "ADMIN") {
  auto c = std::make_unique<db::Connection>(nome);
  c->setParamLines({"SERVER NAME=" + test::host() + ":" + test::port(), "DATABASE NAME=" + test::databaseName(),
                    "USER NAME=" + usuario, "PASSWORD=" + test::password(usuario)});
  c->open();
  return c;
}

// Commits the other desk's open transaction once this desk waits for one of its locks: true when
// this desk did wait (within a few seconds).
inline std::future<bool> confirmaAoEsperar(db::Connection& outra) {
  return std::async(std::launch::async, [&outra] {
    const bool esperou = test::esperaBloqueio();
    outra.commit();
    return esperou;
  });
}

// Each order of a manifest with its loading position, in loading order: "M70:1 M71:2".
inline std::string ordens(double romaneio) {
  return db::scalar("SELECT STRING_AGG(numero_pedido || ':' || ordem_carregamento, ' ' ORDER BY ordem_carregamento, "
                    "numero_pedido) FROM varno_ven.pedido WHERE sequencial_romaneio = :R",
                    {{"R", db::Value(romaneio)}})
      .asString();
}

// The manifest an order is on; 0 when on none.
inline double romaneioDe(double pedido) {
  return db::scalar("SELECT NVL(sequencial_romaneio, 0) FROM varno_ven.pedido WHERE sequencial_pedido = :P",
                    {{"P", db::Value(pedido)}})
      .asFloat();
}

// Ticks orders of the editor's load, as the user does in its check column.
inline void marca(TF_Romaneio_Detalhe& ed, std::initializer_list<double> pedidos) {
  for (double p : pedidos) {
    ASSERT_TRUE(ed.Q_Pedido.locate("SEQUENCIAL_PEDIDO", db::Value(p)));
    ed.Q_Pedido.edit();
    ed.Q_Pedido.fieldByName("MARCAR").setAsFloat(1);
    ed.Q_Pedido.post();
  }
}

}  // namespace varno::manifests::test_support
