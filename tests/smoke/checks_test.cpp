// The checks scripts/run makes before its long build: the demo data folder must be writable
// (said at once, with what to do), and Qt gets a private runtime folder when the session has none.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Saida {
  int codigo = -1;
  std::string texto;  // stdout and stderr
};

// Runs bash with scripts/checks.sh sourced; VAR=value settings go in front of the command.
Saida roda(const std::string& comando) {
  const std::string completo = "cd '" VARNO_SOURCE_DIR "' && bash -c 'varno_cmd=run; . scripts/checks.sh; " + comando +
                               "' 2>&1";
  Saida s;
  FILE* p = popen(completo.c_str(), "r");
  if (!p) return s;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), buf.size(), p)) s.texto += buf.data();
  const int st = pclose(p);
  s.codigo = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return s;
}

class Checks : public ::testing::Test {
 protected:
  void SetUp() override {
    // Under /tmp: when root runs the cluster, the user postgres must be able to reach the folder.
    char modelo[] = "/tmp/varno-checks-XXXXXX";
    if (!mkdtemp(modelo)) GTEST_SKIP() << "/tmp cannot be written here";
    base = modelo;
    chmod(base.c_str(), 0755);  // the user postgres may enter it when root runs the cluster
  }
  void TearDown() override {
    if (!base.empty()) std::system(("chmod -R u+rwx '" + base + "' && rm -rf '" + base + "'").c_str());
  }
  std::string base;
};

TEST_F(Checks, TheDemoDataFolderMustBeWritableBeforeTheBuild) {
  // a plain file where a folder should go: nothing can be made under it
  const std::string arquivo = base + "/arquivo";
  std::fclose(std::fopen(arquivo.c_str(), "w"));
  // a folder nobody but its owner (not postgres, and not the owner when he lacks the right) may write
  const std::string fechada = base + "/fechada";
  mkdir(fechada.c_str(), 0700);
  const std::string trancada = fechada + "/demo-pg";
  mkdir(trancada.c_str(), 0500);
  struct Caso {
    std::string pasta;
    int codigo;
    const char* diz;  // part of what is said; "" when nothing
  };
  const Caso casos[] = {
      {base + "/nova/demo-pg", 0, ""},
      {arquivo + "/demo-pg", 1, "cannot be created"},
      {trancada, 1, "cannot be written"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.pasta);
    const Saida s = roda("varno_datadir \"" + c.pasta + "\"; echo seguiu");
    EXPECT_EQ(s.texto.find("seguiu") != std::string::npos, c.codigo == 0) << s.texto;
    if (c.codigo == 0) {
      EXPECT_EQ(s.texto, "seguiu\n");
      continue;
    }
    EXPECT_EQ(s.codigo, c.codigo);
    EXPECT_NE(s.texto.find(c.diz), std::string::npos) << s.texto;
    EXPECT_NE(s.texto.find("VARNO_DEMO_PGDIR"), std::string::npos) << s.texto;
    EXPECT_EQ(s.texto.rfind("run: ", 0), 0u) << s.texto;
  }
}

TEST_F(Checks, WithoutASessionRuntimeFolderQtGetsAPrivateOne) {
  const Saida s = roda("unset XDG_RUNTIME_DIR; TMPDIR=" + base + "; varno_runtime_dir; stat -c %a:%u \"$XDG_RUNTIME_DIR\"");
  EXPECT_EQ(s.codigo, 0) << s.texto;
  EXPECT_EQ(s.texto, "700:" + std::to_string(getuid()) + "\n");
  // a session's own folder is kept
  const Saida sessao = roda("XDG_RUNTIME_DIR=" + base + "; varno_runtime_dir; echo \"$XDG_RUNTIME_DIR\"");
  EXPECT_EQ(sessao.texto, base + "\n");
}

}  // namespace
