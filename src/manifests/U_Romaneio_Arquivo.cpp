/*
 * Builds a fixed-width text of the orders a manifest dispatches from the warehouse, keeps its
 * bytes on the manifest row and mails that stored copy. Saving turns each query row into an
 * ItemArquivoArmazem, formats it with LinhaArquivoArmazem as UTF-8, converts the whole text to
 * Windows-1252 and then writes the disk file and the database column. Sending reads the stored
 * column and never builds the text again, so a save has to come first and later order changes
 * reach the mail only after another save. Failures travel as exceptions, and one value too wide
 * for its column stops the whole file.
 */
#include "manifests/U_Romaneio_Arquivo.h"

#include <fcntl.h>
#include <iconv.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "common/RotinasBanco.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/net/SmtpMail.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::manifests {

namespace {

// Lines of the file: every item (and reservation row) of the manifest's own orders
// dispatched from the warehouse, in a fixed order.
constexpr const char* kSqlArquivo =
    "SELECT P.SEQUENCIAL_PEDIDO, I.SEQUENCIAL_ITEM_PEDIDO, PR.CODIGO_PRODUTO, PR.CODIGO_UNIDADE_MEDIDA,\n"
    "       PR.TIPO_CLASSIFICACAO, I.QUANTIDADE, I.QUANTIDADE_EXPEDIDO, I.QUANTIDADE_PESO,\n"
    "       I.TIPO_UNIDADE_MEDIDA, I.PESO_MEDIO_ESTOQUE, ER.ID_ESTOQUE_RESERVADO,\n"
    "       ER.QUANTIDADE_RESERVADA, ER.QUANTIDADE_RESERVADA_PESO, R.PLACA_VEICULO,\n"
    "       R.SEQUENCIAL_ROMANEIO, SE.CODIGO_SETOR_ENTREGA, P.DATA_EMISSAO\n"
    "  FROM VARNO_VEN.ROMANEIO R\n"
    "  JOIN VARNO_VEN.PEDIDO P ON P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
    "  JOIN VARNO_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
    "  JOIN VARNO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    "  LEFT JOIN VARNO_VEN.ESTOQUE_RESERVADO ER ON ER.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO\n"
    "  LEFT JOIN VARNO_VEN.SETOR_ENTREGA SE ON SE.ID_SETOR_ENTREGA = R.ID_SETOR_ENTREGA\n"
    " WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "   AND P.LOCAL_EXPEDICAO = 'A'\n"
    " ORDER BY P.SEQUENCIAL_PEDIDO, I.SEQUENCIAL_ITEM_PEDIDO, ER.ID_ESTOQUE_RESERVADO";

// Mail settings of the manifest's company, the warehouse's address, the stored file and
// the sender: the user's entity e-mail of type 'TA', else the company's billing address.
constexpr const char* kSqlDadosEmail =
    "SELECT E.SMTP, E.POP3, E.PORTA, E.MAIL_FATURAMENTO_SAIDA, E.SENHA_FATURAMENTO,\n"
    "       E.UTILIZA_AUTENTICACAO_SERVIDOR, E.POSSUI_CONEXAO_SEGURA_SSL, A.E_MAIL, R.ARQUIVO_GERADO,\n"
    "       (SELECT MAX(EE.E_MAIL)\n"
    "          FROM VARNO_VEN.ENTIDADE_EMAIL EE\n"
    "          JOIN VARNO_RH.FUNCIONARIO F ON F.ID_ENTIDADE = EE.ID_ENTIDADE\n"
    "         WHERE F.USERNAME = USER\n"
    "           AND EE.TIPO = 'TA') EMAIL_USUARIO\n"
    "  FROM VARNO_VEN.ROMANEIO R\n"
    "  JOIN VARNO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
    "  JOIN VARNO_VEN.ARMAZEM_EXPORTACAO A ON A.ID_ARMAZEM_EXPORTACAO = R.ID_ARMAZEM_EXPORTACAO\n"
    " WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO";

// Keys are held as doubles, and std::to_string on a double would print 12345 as "12345.000000".
// Rounding to a whole number first gives "12345".
std::string chave(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }

// Rounds on the shortest decimal form so that 2.675 to 2 decimals is 2.68.
double arredonda(double v, int casas) {
  // The trip through 15 significant digits drops binary noise from computed values: 0.1 + 0.2
  // holds 0.30000000000000004 and is read back as 0.3. std::round then takes halves away from
  // zero.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  double d = std::strtod(buf, nullptr);
  double f = std::pow(10.0, casas);
  return std::round(d * f) / f;
}

// Counts bytes, not characters, and returns longer text uncut. Callers with accented text
// therefore add the extra bytes to the width they ask for.
std::string pad(const std::string& s, size_t largura) {
  return s.size() >= largura ? s : s + std::string(largura - s.size(), ' ');
}

// Longer digits come back unchanged and would shift the columns after them, so LinhaArquivoArmazem
// checks the range of each value before it pads it here.
std::string zeros(const std::string& digitos, size_t largura) {
  return digitos.size() >= largura ? digitos : std::string(largura - digitos.size(), '0') + digitos;
}

// Characters of the UTF-8 text (for widths: the file has one byte per character).
size_t caracteres(const std::string& s) {
  // UTF-8 continuation bytes have the bit pattern 10xxxxxx and are not counted: "ção" is 5 bytes
  // but 3 characters.
  size_t n = 0;
  for (unsigned char ch : s)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

std::string semBrancos(const std::string& s) {
  std::string out;
  for (char ch : s)
    if (ch != ' ') out += ch;
  return out;
}

// Stops at the first byte of character n + 1, so a character of several bytes is never split. Text
// with n characters or fewer comes back whole.
std::string primeiros(const std::string& s, size_t n) {
  size_t count = 0, i = 0;
  for (; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (count == n) break;
      ++count;
    }
  }
  return s.substr(0, i);
}

// Converts the finished text in one go. Windows-1252 has one byte per character, which is why the
// widths in LinhaArquivoArmazem are counted in characters.
std::string paraWindows1252(const std::string& utf8) {
  if (utf8.empty()) return {};
  iconv_t cd = iconv_open("WINDOWS-1252", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("Conversão para Windows-1252 indisponível.");
  // A Windows-1252 result is never longer than its UTF-8 source, so this buffer is large enough
  // and one iconv call does the whole conversion.
  std::string out(utf8.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* o = out.data();
  size_t outLeft = out.size();
  size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
  // Closed before the result is tested, so the descriptor is released on the failing path too.
  iconv_close(cd);
  // On failure iconv leaves the input pointer at the character it could not convert. The message
  // quotes up to 8 bytes from there to help find it in the data.
  if (rc == static_cast<size_t>(-1))
    throw ErroArquivoArmazem("O arquivo do armazém tem um caractere que não existe no código de página Windows-1252: " +
                             utf8.substr(static_cast<size_t>(in - utf8.data()), 8));
  out.resize(out.size() - outLeft);
  return out;
}

// Prefers the connection of the editor's own query, so the file is read and stored through the
// same connection as the manifest row. The named connection serves when MainTable is not a query.
db::Connection& conexaoDe(TF_Romaneio_Detalhe& ed) {
  if (auto* q = dynamic_cast<db::Query*>(ed.MainTable)) return q->connection();
  return db::Connection::byName("Data_Base");
}

// The manifest row in edit again after its save, as the file actions need it written.
void gravaEAltera(TF_Romaneio_Detalhe& ed) {
  // The file is built from the database and not from the controls, so pending edits have to be
  // written first. A row that is not being edited is left alone.
  if (ed.MainTable && ed.MainTable->isEditing()) {
    ed.Grava();
    ed.Altera();
  }
}

// The limit is in bytes. It is applied to the short fields of TEmail, while the body and
// identidade are kept at full length.
std::string cortado(std::string s) { return s.size() > 255 ? s.substr(0, 255) : s; }

// A private folder of its own for one attachment; removed with its file afterwards.
struct AnexoTemporario {
  std::string pasta, arquivo;
  // The file goes before the folder, because rmdir removes only an empty folder. The empty checks
  // let a half-built attachment clean up just what was created. Pass the struct by reference: a
  // destroyed copy would delete the file while it is still in use.
  ~AnexoTemporario() {
    if (!arquivo.empty()) ::unlink(arquivo.c_str());
    if (!pasta.empty()) ::rmdir(pasta.c_str());
  }
};

void SalvarAnexoTemporario(AnexoTemporario& t, double romaneio, const std::string& conteudo) {
  std::string base = common::RetornaDiretorioTemporario().toStdString();
  // mkdtemp replaces the six X characters in place with a unique suffix and creates the folder for
  // this user alone. The name can then be the same for each sending of a manifest without
  // clashing.
  std::string modelo = base + "/anexo-XXXXXX";
  if (!::mkdtemp(modelo.data())) throw std::runtime_error("Não foi possível criar a pasta do anexo do e-mail.");
  // Recorded at once, so the folder is removed even if creating the file fails.
  t.pasta = modelo;
  std::string caminho = t.pasta + "/ROMANEIO" + chave(romaneio) + ".TXT";
  // O_EXCL makes the call fail if the name exists already, and mode 0600 keeps the file readable
  // by its owner only.
  int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("Não foi possível criar o anexo do e-mail.");
  // Set only after the open succeeded, so the destructor never unlinks a file this call did not
  // create.
  t.arquivo = caminho;
  // Each record already ends in CR LF, so the attachment has one more line end than the stored
  // bytes.
  std::string bytes = conteudo + "\r\n";
  size_t off = 0;
  // write may take only part of the data, so the loop continues from the offset reached. A result
  // of zero or less ends in the error.
  while (off < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (n <= 0) {
      ::close(fd);
      throw std::runtime_error("Não foi possível gravar o anexo do e-mail.");
    }
    off += static_cast<size_t>(n);
  }
  // A delayed write error can surface at close, so its result is checked before the attachment
  // counts as written.
  if (::close(fd) != 0) throw std::runtime_error("Não foi possível gravar o anexo do e-mail.");
}

}  // namespace

// ------------------------------------------------------------------ the record

double PesoMedioArmazem(const ItemArquivoArmazem& i) {
  // Both reserved amounts must be present and not zero, even when the item has its own average
  // stock weight. Otherwise the result is 0 and the callers use 1 in its place.
  if (!i.temReserva || !i.reservadaPeso || !i.reservada || *i.reservadaPeso == 0 || *i.reservada == 0) return 0;
  if (i.pesoMedioEstoque) return *i.pesoMedioEstoque;
  // Weight per reserved unit to three decimals: 250.5 reserved by weight over 20 units gives
  // 12.525.
  return arredonda(*i.reservadaPeso / *i.reservada, 3);
}

// A dispatched quantity above zero wins. Otherwise unit items ('U') use the ordered quantity,
// weight items ('P') are turned into units, and other types pass through unchanged.
double QuantidadeArmazem(const ItemArquivoArmazem& i) {
  if (i.quantidadeExpedido > 0) return i.quantidadeExpedido;
  if (i.tipoUnidade == "U") return i.quantidade;
  if (i.tipoUnidade == "P") {
    double m = PesoMedioArmazem(i);
    if (m == 0) m = 1;
    // Adding 0.499 before rounding takes nearly each fraction up to a whole unit: 100 / 12 = 8.333
    // becomes 8.832 and gives 9, while 96 / 12 = 8 becomes 8.499 and stays 8. The rounding to nine
    // decimals keeps binary noise from tipping a result.
    return std::round(arredonda(i.quantidade / m + 0.499, 9));
  }
  return i.quantidade;
}

// Mirrors QuantidadeArmazem: a recorded weight above zero wins, weight items already hold their
// weight in quantidade, and unit items are multiplied by the average. 10 units at 12.525 give
// 125.25.
double PesoArmazem(const ItemArquivoArmazem& i) {
  if (i.quantidadePeso > 0) return i.quantidadePeso;
  if (i.tipoUnidade == "P") return i.quantidade;
  if (i.tipoUnidade == "U") {
    double m = PesoMedioArmazem(i);
    if (m == 0) m = 1;
    return arredonda(i.quantidade * m, 3);
  }
  return i.quantidade;
}

std::string LinhaArquivoArmazem(const ItemArquivoArmazem& i) {
  // Names the order and product in each refusal, so the user can find the record that stopped the
  // file.
  const std::string onde = " (pedido " + chave(i.pedido) + ", produto " + i.codigoProduto + ")";
  auto naoCabe = [&](const std::string& oque, const std::string& valor, int largura) {
    throw ErroArquivoArmazem("O arquivo do armazém não foi gerado: " + oque + " \"" + valor + "\" não cabe em " +
                             std::to_string(largura) + " posições" + onde + ".");
  };
  auto campo = [&](const std::string& oque, const std::string& valor, size_t largura) {
    if (caracteres(valor) > largura) naoCabe(oque, valor, static_cast<int>(largura));
    // The width is raised by the continuation bytes: "ação" has 4 characters in 6 bytes, so a
    // width of 5 pads to 7 bytes, which become 5 after the conversion.
    return pad(valor, largura + (valor.size() - caracteres(valor)));
  };
  // The column holds five digits without a sign, so a rounded quantity must lie between 0 and
  // 99999.
  const double q = std::round(arredonda(QuantidadeArmazem(i), 6));
  if (q < 0 || q > 99999) naoCabe("a quantidade", chave(q), 5);
  // The weight goes out as a whole number with four implied decimals: 125.25 becomes 1252500 and
  // is written as 00000001252500.
  const double pesoDezMilesimos = std::round(arredonda(PesoArmazem(i), 4) * 10000);
  if (pesoDezMilesimos < 0 || pesoDezMilesimos > 99999999999999.0)
    naoCabe("o peso", std::to_string(PesoArmazem(i)), 14);
  // A manifest without a sector gets "0", which fills the column with twenty zeros. A sector code
  // that is not all digits is refused.
  std::string setor = i.setorEntrega.empty() ? "0" : i.setorEntrega;
  if (setor.find_first_not_of("0123456789") != std::string::npos || setor.size() > 20)
    naoCabe("o setor de entrega", setor, 20);
  const std::string data = i.dataEmissao.format("dd/mm/yyyy");

  // The pieces up to the last "S" or "N" add up to 165 columns, and CR LF follows. The columns
  // have no separators beyond the fixed blanks, so changing one width moves everything after it.
  std::string l;
  l += campo("o código do produto", i.codigoProduto, 20);
  l += zeros(chave(q), 5);
  l += "  ";
  l += campo("a unidade", i.unidade, 5);
  l += "  ";
  l += zeros(chave(pesoDezMilesimos), 14);
  l += "  ";
  // The plate loses its blanks and is cut to 7 characters instead of being refused: "ABC 1234"
  // becomes "ABC1234".
  std::string placa = primeiros(semBrancos(i.placa), 7);
  l += pad(placa, 7 + (placa.size() - caracteres(placa)));
  l += "  ";
  l += pad(chave(i.romaneio), 20);
  l += "  ";
  l += pad(chave(i.pedido), 20);
  l += "  ";
  l += zeros(setor, 20);
  l += "  ";
  l += data;
  l += "  ";
  l += data;
  l += "  ";
  l += "00";
  l += std::string(6, ' ');
  l += "N";
  l += std::string(6, ' ');
  l += i.tipoClassificacao == "CCO" ? "S" : "N";
  l += "\r\n";
  return l;
}

// Collects the text in memory before anything is written, so a refused line leaves no partial
// result. A manifest with no matching items gives an empty text.
std::string GerarArquivoArmazem(db::Connection& c, double romaneio) {
  db::Query q(c);
  q.sql().setText(kSqlArquivo);
  q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
  q.open();
  // Keeps null apart from zero, because PesoMedioArmazem tests whether an amount is present before
  // it uses it.
  auto opcional = [&](const char* nome) -> std::optional<double> {
    const db::Field& f = q.fieldByName(nome);
    return f.isNull() ? std::nullopt : std::optional<double>(f.asFloat());
  };
  std::string texto;
  for (q.first(); !q.eof(); q.next()) {
    ItemArquivoArmazem i;
    i.codigoProduto = q.fieldByName("CODIGO_PRODUTO").asString();
    i.unidade = q.fieldByName("CODIGO_UNIDADE_MEDIDA").asString();
    i.tipoClassificacao = q.fieldByName("TIPO_CLASSIFICACAO").asString();
    i.tipoUnidade = q.fieldByName("TIPO_UNIDADE_MEDIDA").asString();
    i.quantidade = q.fieldByName("QUANTIDADE").asFloat();
    i.quantidadeExpedido = q.fieldByName("QUANTIDADE_EXPEDIDO").asFloat();
    i.quantidadePeso = q.fieldByName("QUANTIDADE_PESO").asFloat();
    i.pesoMedioEstoque = opcional("PESO_MEDIO_ESTOQUE");
    i.temReserva = !q.fieldByName("ID_ESTOQUE_RESERVADO").isNull();
    i.reservada = opcional("QUANTIDADE_RESERVADA");
    i.reservadaPeso = opcional("QUANTIDADE_RESERVADA_PESO");
    i.placa = q.fieldByName("PLACA_VEICULO").asString();
    i.romaneio = q.fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
    i.pedido = q.fieldByName("SEQUENCIAL_PEDIDO").asFloat();
    i.setorEntrega = q.fieldByName("CODIGO_SETOR_ENTREGA").asString();
    i.dataEmissao = q.fieldByName("DATA_EMISSAO").asDateTime();
    texto += LinhaArquivoArmazem(i);
  }
  return paraWindows1252(texto);
}

// Replaces any earlier copy. The value is bound as a blob, since the bytes are already
// Windows-1252 and no longer UTF-8 text.
void GravarArquivoGerado(db::Connection& c, double romaneio, const std::string& bytes) {
  db::Query q(c);
  q.sql().setText(
      "update varno_ven.romaneio \n"
      "   set arquivo_gerado = :arquivo_gerado \n"
      " where sequencial_romaneio = :sequencial_romaneio ");
  q.paramByName("arquivo_gerado").setAsBlob(bytes);
  q.paramByName("sequencial_romaneio").setAsFloat(romaneio);
  q.execSql();
}

// ------------------------------------------------------------------ e-mail

bool CarregarDadosEmail(db::Connection& c, double romaneio, TEmail& email, std::optional<std::string>& arquivo) {
  db::Query q(c);
  q.sql().setText(kSqlDadosEmail);
  q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
  q.open();
  const bool linha = !q.isEmpty();
  // Without a row, texts read as empty and numbers as 0, so the first configuration check throws
  // before any later field is read. The joins need both a company and a warehouse on the manifest.
  auto s = [&](const char* nome) { return linha ? q.fieldByName(nome).asString() : std::string(); };
  auto n = [&](const char* nome) { return linha ? static_cast<int>(q.fieldByName(nome).asFloat()) : 0; };
  const std::string host = s("SMTP"), usuario = s("MAIL_FATURAMENTO_SAIDA");
  if (host.empty() || n("PORTA") <= 0 || usuario.empty())
    throw std::runtime_error(
        "ATENÇÃO! É necessário configurar os dados do E-mail do Remetente no\r\nCadastro de Empresas aba Parâmetros "
        "Internet. Por favor verifique.");
  const std::string destino = s("E_MAIL");
  if (destino.empty())
    throw std::runtime_error(
        "ATENÇÃO! É necessário configurar o E-mail do Destinatário no Cadastro do Armazem. Por favor verifique.");
  std::string remetente = s("EMAIL_USUARIO");
  // The user's own address is only the visible sender; the login below stays the company's
  // account.
  if (remetente.empty()) remetente = usuario;
  email.hostPop = cortado(host);
  email.portPop = n("POP3");
  email.userPop = cortado(usuario);
  email.passPop = cortado(s("SENHA_FATURAMENTO"));
  email.hostSmtp = cortado(host);
  email.portSmtp = n("PORTA");
  email.userSmtp = cortado(usuario);
  email.passSmtp = cortado(s("SENHA_FATURAMENTO"));
  email.autenticado = n("UTILIZA_AUTENTICACAO_SERVIDOR");
  email.possuiSSL = n("POSSUI_CONEXAO_SEGURA_SSL");
  email.origem = cortado(remetente);
  email.displayLabel = cortado(remetente);
  email.identidade = remetente;
  email.destino = cortado(destino);
  email.subject = cortado("Referente ao Romaneio " + chave(romaneio));
  email.corpo = "Segue e-mail com o arquivo em anexo referente ao Romaneio " + chave(romaneio);
  const db::Field& f = q.fieldByName("ARQUIVO_GERADO");
  // A null column becomes nullopt, which the caller reports as never saved. An empty but stored
  // file would still count as saved.
  arquivo = f.isNull() ? std::nullopt : std::optional<std::string>(f.asString());
  return true;
}

void EnviarArquivoEmail(db::Connection& c, double romaneio) {
  TEmail email;
  std::optional<std::string> arquivo;
  CarregarDadosEmail(c, romaneio, email, arquivo);
  // A file never saved would go out as an empty attachment.
  if (!arquivo)
    throw std::runtime_error("O arquivo do Romaneio " + chave(romaneio) +
                             " ainda não foi gerado. Utilize \"Salvar Arquivo\" antes de enviá-lo.");
  // Must live until the sending is over, because its destructor deletes the attachment. It also
  // cleans up when the sending throws.
  AnexoTemporario anexo;
  SalvarAnexoTemporario(anexo, romaneio, *arquivo);
  email.anexo = cortado(anexo.arquivo);
  net::SmtpMensagem m;
  m.host = email.hostSmtp;
  m.porta = email.portSmtp;
  m.usuario = email.userSmtp;
  m.senha = email.passSmtp;
  m.autenticado = email.autenticado != 0;
  m.ssl = email.possuiSSL != 0;
  m.remetente = email.origem;
  m.nomeRemetente = email.displayLabel;
  m.destinatario = email.destino;
  m.assunto = email.subject;
  m.corpo = email.corpo;
  m.anexo = anexo.arquivo;
  m.nomeAnexo = "ROMANEIO" + chave(romaneio) + ".TXT";
  try {
    net::EnviarEmail(m);
  } catch (const std::exception& e) {
    std::string msg = e.what();
    // The sender's message never carries the password; make sure of it.
    if (!m.senha.empty())
      for (size_t p; (p = msg.find(m.senha)) != std::string::npos;) msg.replace(p, m.senha.size(), "****");
    throw std::runtime_error("ERRO NO ENVIO DO EMAIL, ERRO : " + msg);
  }
}

// ------------------------------------------------------------------ buttons

void SalvarArquivoClick(TF_Romaneio_Detalhe& ed) {
  // Runs before the release check, so the manifest stays saved even when the handler stops there
  // or the user cancels the file dialog.
  gravaEAltera(ed);
  db::Dataset& r = *ed.MainTable;
  if (r.fieldByName("EXPEDIDO").asFloat() != 1) {
    ui::prompts().error(QStringLiteral(
        "Para Salvar o Arquivo é necessário marcar a opção \"Liberar para Expedição\"! Por favor, verifique!"));
    ui::silentAbort();
  }
  const double romaneio = r.fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
  ui::FileDialogSpec spec;
  spec.fileName = QString::fromStdString("Romaneio" + chave(romaneio) + ".TXT");
  spec.filter = QStringLiteral("Arquivo Texto (*.TXT)|*.TXT");
  spec.defaultExt = QStringLiteral("TXT");
  std::optional<QString> nome = ui::prompts().saveFileName(spec);
  if (!nome) return;
  db::Connection& c = conexaoDe(ed);
  // Built before the target is opened, so an error in the data leaves an existing file of that
  // name untouched.
  const std::string bytes = GerarArquivoArmazem(c, romaneio);
  // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write does
  // not damage the previous file.
  QSaveFile f(*nome);
  if (!f.open(QIODevice::WriteOnly) ||
      f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) || !f.commit())
    throw std::runtime_error("Não foi possível gravar o arquivo " + nome->toStdString() + ": " +
                             f.errorString().toStdString());
  // Stored before the success message: a failure to store is reported instead.
  GravarArquivoGerado(c, romaneio, bytes);
  ui::prompts().information(QStringLiteral("Arquivo Gerado com Sucesso! "));
}

void EnviarArquivoClick(TF_Romaneio_Detalhe& ed) {
  db::Dataset& r = *ed.MainTable;
  // Besides the dispatch mark, the release panel must be showing. Unlike the save, this handler
  // does not write the row first, as it mails the copy already stored.
  if (r.fieldByName("EXPEDIDO").asFloat() != 1 || ed.componentRef<QWidget>(QStringLiteral("pnlLiberacao")).isHidden()) {
    ui::prompts().error(QStringLiteral(
        "Para Enviar o Arquivo é necessário marcar a opção \"Liberar para Expedição\"! Por favor, verifique!"));
    ui::silentAbort();
  }
  const double romaneio = r.fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
  if (ui::prompts().message(ui::MsgKind::Warning,
                            QString::fromStdString("Deseja enviar o Arquivo referente ao Romaneio " + chave(romaneio) +
                                                   " por e-mail ao Armazém?"),
                            ui::MsgButtons::YesNo, QStringLiteral("Atenção")) == ui::mrNo)
    return;
  try {
    EnviarArquivoEmail(conexaoDe(ed), romaneio);
  } catch (const std::exception& e) {
    // Configuration, attachment and mail errors all end here as one message box.
    ui::prompts().error(QString::fromStdString(e.what()));
  }
}

}  // namespace varno::manifests
