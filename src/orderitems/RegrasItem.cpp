// The item rules as functions over plain values.
#include "orderitems/RegrasItem.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/RotinasTexto.h"
#include "platform/db/Format.h"

namespace varno::orderitems {

namespace {
QString fmt(const char* pattern, double v) { return QString::fromStdString(db::formatFloat(pattern, v)); }

// Shared by the floor refusals of VerificaPisoPreco. The caller passes the limit already brought
// to four decimals, so the text shows the same figure the comparison used.
RecusaItem mensagemPreco(double piso) {
  return RecusaItem::de(ui::MsgKind::Warning,
                        QStringLiteral("Valor unitário não pode ser menor que %1 !").arg(Decimal4(piso)),
                        CampoItem::ValorUnitario);
}
}  // namespace

// The decimals come first here, while ArredondaDecimais takes the value first; swapping the
// arguments would still compile.
double ArredondaValor(int casas, double valor) { return common::ArredondaDecimais(valor, casas); }

// Cuts toward zero and never rounds: with 4 decimals 12.34567 gives 12.3456 and -12.34567 gives
// -12.3456.
double TruncaValor(int casas, double valor) {
  if (!std::isfinite(valor)) return valor;
  // Cut the shortest decimal form, so that 12.3456 stays 12.3456 (its binary value is a hair below).
  char buf[400];
  // Fixed notation of any finite double fits in 400 characters, which is why the error code is not
  // looked at.
  auto r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::fixed);
  std::string s(buf, r.ptr);
  const auto ponto = s.find('.');
  // For 12.34567 the point is at 2 and five decimals follow, so the text is cut to 7 characters.
  // With casas 0 the point goes too, leaving "12".
  if (ponto != std::string::npos && s.size() - ponto - 1 > static_cast<size_t>(casas))
    s.resize(casas > 0 ? ponto + 1 + casas : ponto);
  return std::strtod(s.c_str(), nullptr);
}

// Has no thousands separator, so the one point to replace is the decimal one: 1234.5 gives
// "1234,5000". Moeda4 is the form with grouping.
QString Decimal4(double v) { return QString::number(v, 'f', 4).replace('.', ','); }

QString Moeda4(double v) { return QStringLiteral("R$ ") + fmt("#,##0.0000", v); }

// Stands in for the floors of VerificaPisoPreco, which do not refuse on price when a campaign is
// set. A campaign price of 0 means nothing to check, and a price equal to it passes.
std::optional<RecusaItem> VerificaPrecoFifo(double codigoProduto, double idCampanhaFifo, double valorUnitario,
                                            double precoFifo) {
  if (codigoProduto <= 0 || idCampanhaFifo <= 0) return std::nullopt;
  if (precoFifo > 0 && A4(valorUnitario) < A4(precoFifo))
    return RecusaItem::de(
        ui::MsgKind::Warning,
        QStringLiteral("Valor unitário não pode ser menor que o valor cadastrado na Campanha Fifo (R$ %1 ) !")
            .arg(Decimal4(precoFifo)),
        CampoItem::Volta);
  return std::nullopt;
}

// The first broken floor returns at once, carrying whatever fields were filled until then.
// validaMaximo is set only on the paths that got through their floor, so a refusal, an exempt item
// or an order without price table leaves it as it started.
PisoPreco VerificaPisoPreco(const EntradaPiso& e, const LinhaPreco& p) {
  PisoPreco r;
  // This flag bypasses every floor and the maximum as well; only the table price is handed back.
  if (e.itemPedidoAbaixoTabela != 0) {
    r.valorUnitarioTabela = p.PRECO_MINIMO_TABELA;
    return r;
  }
  // A FIFO campaign has its own price check: no floor refuses it.
  const bool semCampanha = e.idCampanhaFifo == 0;
  const double vu = e.valorUnitario;
  // Tested before usaTabelaPreco, so this floor holds even for an order without price table. A
  // released price above 0 replaces the agreement price as the floor.
  if (e.condicaoDescontoAcrescer == 1) {
    double piso;
    if (p.PRECO_LIBERADO <= 0) {
      piso = A4(p.PRECO_ACORDO);
    } else {
      r.pesoMinimoNegociado = p.PESO_MINIMO_NEGOCIADO;
      piso = A4(p.PRECO_LIBERADO);
    }
    if (semCampanha && piso > C4(vu)) {
      r.recusa = mensagemPreco(piso);
      return r;
    }
    r.validaMaximo = true;
    return r;
  }
  if (!e.usaTabelaPreco) return r;
  if (p.TABELA_PRECO_BASE != 0) {
    // Not tied to semCampanha: a product missing from the base table is refused under a campaign
    // too.
    if (!p.SEQUENCIAL_PRODUTO_BASE) {
      r.recusa = RecusaItem::de(ui::MsgKind::Warning,
                                QStringLiteral("O Produto %1 não está informado na Tabela Base %2 .Verifique!")
                                    .arg(e.codigoProduto, QString::number(static_cast<long long>(p.NUMERO_TABELA_BASE))),
                                CampoItem::Produto);
      return r;
    }
    // A price below the base is not refused for that alone; it must also be below a second limit.
    // With base 10, table 9 and no promotion or released price, 9.50 passes and 8.50 is refused
    // with 9 in the message.
    if (semCampanha && A4(p.PRECO_BASE) > C4(vu)) {
      if (p.PRECO_LIBERADO <= 0) {
        // Promotion and table price are both checked, so the higher of the two is the effective
        // floor: a promotion of 8 does not let 8.50 through when the table says 9.
        if (p.PRECO_PROMOCAO > 0 && A4(p.PRECO_PROMOCAO) > A4(vu)) {
          r.recusa = mensagemPreco(A4(p.PRECO_PROMOCAO));
          return r;
        }
        if (A4(p.PRECO_TABELA) > C4(vu)) {
          r.recusa = mensagemPreco(A4(p.PRECO_TABELA));
          return r;
        }
      } else {
        // Once a price is released it is the only floor; promotion and table price are not
        // consulted. The negotiated weight is set before the test so that a refusal carries it
        // too.
        r.pesoMinimoNegociado = p.PESO_MINIMO_NEGOCIADO;
        if (C4(p.PRECO_LIBERADO) > C4(vu)) {
          r.recusa = mensagemPreco(C4(p.PRECO_LIBERADO));
          return r;
        }
      }
    }
    r.pesoMinimoNegociado = p.PESO_MINIMO_NEGOCIADO;
    r.valorUnitarioTabela = p.PRECO_MINIMO_TABELA;
    r.valorUnitarioMinimo = p.PRECO_MINIMO;
  } else {
    // Without a base table PRECO_MINIMO is the sole floor, and a released price does not lower it.
    if (semCampanha && A4(p.PRECO_MINIMO) > A4(vu)) {
      r.recusa = mensagemPreco(A4(p.PRECO_MINIMO));
      return r;
    }
    r.valorUnitarioTabela = p.PRECO_MINIMO_TABELA;
    r.pesoMinimoNegociado = p.PESO_MINIMO_NEGOCIADO;
    r.valorUnitarioMinimo = p.PRECO_MINIMO;
  }
  r.validaMaximo = true;
  return r;
}

// Gives back one of three results: nothing, a refusal, or a notice text with no refusal. All
// comparisons are made on A4 values.
TetoPreco validaValorMaximoItem(double valorUnitario, double precoLiberado, double precoMaximo,
                                double idCampanhaFifo, bool necessitaAprovacao, const QString& calculoFaturamento) {
  const double vu = A4(valorUnitario), liberado = A4(precoLiberado), maximo = A4(precoMaximo);
  // A price within the maximum passes here even if the released price is lower. A zero price and a
  // campaign item are not held to a ceiling.
  if (vu == 0 || maximo >= vu || idCampanhaFifo != 0) return {};
  // With maximum 10 and released price 12, a price of 11 passes and 13 is reported against 12.
  const double teto = liberado > 0 ? liberado : maximo;
  if (teto >= vu) return {};
  const QString texto = QStringLiteral("O valor máximo permitido é de ") + Moeda4(teto);
  // Both conditions are needed to turn the refusal into a notice that lets the item go on to
  // approval.
  if (necessitaAprovacao && calculoFaturamento == QLatin1String("METODO_O"))
    return {std::nullopt, texto + QStringLiteral(". O Pedido será enviado para Aprovação!")};
  return {RecusaItem::de(ui::MsgKind::Warning, texto), QString()};
}

// Precedence is released price, commercial agreement, promotion, then the minimum or, if that is
// 0, the table price. The description names the source that won, next to the table value.
PrecoProposto PropoePreco(const LinhaPreco& p) {
  PrecoProposto r;
  const double minimo = A4(p.PRECO_MINIMO), tabela = A4(p.PRECO_TABELA), liberado = A4(p.PRECO_LIBERADO),
               promocao = A4(p.PRECO_PROMOCAO), acordo = A4(p.PRECO_ACORDO);
  r.v_preco_tabela = minimo > 0 ? minimo : tabela;
  const QString valorTabela = fmt("###,###,##0.0000", r.v_preco_tabela);
  if (liberado > 0) {
    r.descricao = QStringLiteral("(*Preço Liberado*) - Valor Tabela: ") + valorTabela;
    r.preco = liberado;
    return r;
  }
  double preco = 0;
  if (promocao > 0) {
    r.descricao = QStringLiteral("(*Preço Promocional*) - Valor Tabela: ") + valorTabela;
    preco = promocao;
  }
  if (preco == 0) {
    r.descricao.clear();
    preco = r.v_preco_tabela;
  }
  // Checked after the promotion so that it overrides it, even when dearer: promotion 9 and
  // agreement 9.50 propose 9.50 with the agreement's text.
  if (acordo > 0) {
    r.descricao = QStringLiteral("(*Acordo Comercial sobre Preço Tabela*) - Valor Tabela: ") + valorTabela;
    r.preco = acordo;
    return r;
  }
  r.preco = preco;
  return r;
}

namespace {

// A decimal number: its digits (most significant first) times 10^expoente, with its sign.
struct Decimal {
  // Rule for every Decimal built here: no leading zeros, zero is "0" and never negative. 1.005 is
  // "1005" with expoente -3.
  bool negativo = false;
  std::string digitos = "0";
  int expoente = 0;
};

// A double as the server reads an argument: through its 15 significant digits, so 1.005
// is 1.005 on both sides.
Decimal decimal15(double v) {
  char buf[64];
  // The value must be finite, since the loop below takes every character other than the point and
  // the exponent mark for a digit.
  std::snprintf(buf, sizeof buf, "%.15g", v);
  Decimal d;
  const char* c = buf;
  if (*c == '-') {
    d.negativo = true;
    ++c;
  }
  std::string digitos;
  int casas = 0;
  bool fracao = false;
  for (; *c && *c != 'e' && *c != 'E'; ++c) {
    if (*c == '.') {
      fracao = true;
    } else {
      digitos += *c;
      if (fracao) ++casas;
    }
  }
  // The written exponent and the decimals counted combine: "1.5e-07" gives digits "15" and
  // expoente -7 - 1 = -8.
  const int exp10 = *c ? std::atoi(c + 1) : 0;
  const auto inicio = digitos.find_first_not_of('0');
  d.digitos = inicio == std::string::npos ? "0" : digitos.substr(inicio);
  if (d.digitos == "0") d.negativo = false;
  d.expoente = exp10 - casas;
  return d;
}

// Long multiplication on the digits, exact at any length, so no rounding creeps in between the
// factors of ValorItem.
Decimal multiplica(const Decimal& a, const Decimal& b) {
  std::vector<int> r(a.digitos.size() + b.digitos.size(), 0);
  for (size_t i = a.digitos.size(); i-- > 0;)
    for (size_t j = b.digitos.size(); j-- > 0;) {
      const size_t k = i + j + 1;
      const int t = r[k] + (a.digitos[i] - '0') * (b.digitos[j] - '0');
      r[k] = t % 10;
      // The leftmost cell a row reaches was still 0, so after the last carry each cell holds a
      // single digit, which the conversion to characters below depends on.
      r[k - 1] += t / 10;
    }
  Decimal p;
  p.digitos.clear();
  for (int x : r) p.digitos += static_cast<char>('0' + x);
  const auto inicio = p.digitos.find_first_not_of('0');
  p.digitos = inicio == std::string::npos ? "0" : p.digitos.substr(inicio);
  p.negativo = p.digitos != "0" && a.negativo != b.negativo;
  // The exponents add: "15" at -1 times "2" at -1 is "30" at -2, that is 0.30.
  p.expoente = a.expoente + b.expoente;
  return p;
}

// Halves to the even neighbour at 10^-casas.
Decimal arredondaPar(Decimal d, int casas) {
  // 2.345 to 2 places is "2345" at -3, so one digit is cut: "234" is kept, the rest is an exact
  // half, and the even 4 stays, giving 2.34. For 2.355 the odd 5 goes up, giving 2.36.
  const int corta = -casas - d.expoente;  // digits below 10^-casas
  // Nothing lies below the wanted place; the number keeps its own exponent, which may be greater
  // than -casas.
  if (corta <= 0) return d;
  std::string mantem = static_cast<int>(d.digitos.size()) > corta ? d.digitos.substr(0, d.digitos.size() - corta) : "0";
  // When the cut reaches past the first digit the rest is padded with zeros, so that its first
  // character is always the place just below the kept ones: 0.0004 leaves "04", not "4", and
  // rounds down.
  const std::string resto = static_cast<int>(d.digitos.size()) > corta
                                ? d.digitos.substr(d.digitos.size() - corta)
                                : std::string(static_cast<size_t>(corta) - d.digitos.size(), '0') + d.digitos;
  // The cut part against one half: 5 followed by zeros.
  int compara = resto[0] > '5' ? 1 : resto[0] < '5' ? -1 : 0;
  // Any nonzero digit after the 5 puts the rest above one half: "501" goes up whatever the parity.
  if (compara == 0 && resto.find_first_not_of('0', 1) != std::string::npos) compara = 1;
  const bool par = (mantem.back() - '0') % 2 == 0;
  if (compara > 0 || (compara == 0 && !par)) {
    // Trailing nines turn to 0 and the carry moves left: "199" becomes "200". If all were nines, a
    // leading 1 is added: "99" becomes "100".
    int i = static_cast<int>(mantem.size()) - 1;
    while (i >= 0 && mantem[static_cast<size_t>(i)] == '9') mantem[static_cast<size_t>(i--)] = '0';
    if (i < 0)
      mantem.insert(mantem.begin(), '1');
    else
      ++mantem[static_cast<size_t>(i)];
  }
  Decimal r;
  const auto inicio = mantem.find_first_not_of('0');
  r.digitos = inicio == std::string::npos ? "0" : mantem.substr(inicio);
  r.negativo = r.digitos != "0" && d.negativo;
  r.expoente = -casas;
  return r;
}

// The single step back to binary, made from integer digits and an exponent, so the text holds no
// decimal point.
double paraDouble(const Decimal& d) {
  const std::string texto = (d.negativo ? "-" : "") + d.digitos + "e" + std::to_string(d.expoente);
  return std::strtod(texto.c_str(), nullptr);
}

}  // namespace

// Picks the quantity to charge, then multiplies it by price, average weight if needed, and
// discount in exact decimals, rounding once at the end. Quantity 3 at 1.005 less 10% is 2.7135,
// stored as 2.71. Rounding any earlier factor could change the cents.
double ValorItem(const EntradaValorItem& e) {
  // Accepts both spellings of the unit, whereas CalculaMedia tests "U" alone.
  const bool unidades = e.tipoUnidade == QLatin1String("U") || e.tipoUnidade == QLatin1String("UN");
  double base = e.quantidade;
  std::optional<double> fator;  // the average weight that turns units into kilograms
  // Units priced by the kilogram: a shipped weight is charged directly and must not be multiplied
  // by the average weight again. Without one, the ordered units are converted: 10 units of 2.5 at
  // price 4 make 100.
  if (e.expedido == 1 && unidades && e.kg) {
    if (e.quantidadePeso != 0)
      base = e.quantidadePeso;
    else
      fator = e.pesoMedio;
  } else if (e.expedido == 1 && unidades) {
    // A shipped figure of 0 counts as not known, here and in the weight case below, and the
    // ordered quantity remains the base.
    if (e.quantidadeExpedido != 0) base = e.quantidadeExpedido;
  } else if (e.expedido == 1) {
    if (e.quantidadePeso != 0) base = e.quantidadePeso;
  } else if (unidades && e.kg) {
    fator = e.pesoMedio;
  }
  Decimal v = multiplica(decimal15(base), decimal15(e.valorUnitario));
  if (fator) v = multiplica(v, decimal15(*fator));
  // Less the discount: times (100 - discount) hundredths. 100 - d has few digits, so its
  // 15-digit form is the exact difference the server takes.
  const Decimal resto = decimal15(100 - e.desconto);
  Decimal centesimo;
  centesimo.digitos = "1";
  centesimo.expoente = -2;
  v = multiplica(multiplica(v, resto), centesimo);
  // A foreign-currency value keeps all its decimals; only the other case is brought to cents.
  return paraDouble(e.moedaEstrangeira ? v : arredondaPar(v, 2));
}

// Uses the shipped figures when they are complete, otherwise the registered weights. Items in
// units get an average weight, the others an estimated number of units.
Media CalculaMedia(const EntradaMedia& e) {
  Media m;
  const bool unidades = e.tipoUnidade == QLatin1String("U");
  const bool kg = e.codigoUnidadeMedida == QLatin1String("KG");
  // Requiring nonzero units also protects the division below.
  if (e.expedidoItem == 1 && e.pesoExpedido != 0 && e.unidadesExpedidas != 0) {
    // MediaPeso keeps the whole shipped weight, while xPeso becomes a per-unit weight only for
    // units in KG: 50 over 20 units leaves MediaPeso 50 and xPeso 2.5.
    m.xPeso = m.MediaPeso = e.pesoExpedido;
    if (unidades) {
      m.lbDescMedia = QStringLiteral("Peso Médio :");
      if (kg) {
        m.xPeso = e.pesoExpedido / e.unidadesExpedidas;
        m.lbMedia = fmt(",0.000", m.xPeso);
      } else {
        m.lbMedia = QStringLiteral("0,000");
      }
    } else {
      m.lbDescMedia = QStringLiteral("Unidade Média :");
      m.MediaQuantidade = static_cast<int>(e.unidadesExpedidas);
      m.lbMedia = fmt(",0", m.MediaQuantidade);
    }
    return m;
  }
  m.xPeso = m.MediaPeso = e.pesoMedio;
  // With no average weight, a reserved item falls back on the net weight, and MediaPeso becomes
  // the total: net weight 2 and quantity 10 give xPeso 2 and MediaPeso 20.
  if (e.reservado && e.pesoMedio == 0) {
    m.xPeso = e.pesoLiquido;
    m.MediaPeso = m.xPeso * e.quantidade;
  }
  if (unidades) {
    m.lbDescMedia = QStringLiteral("Peso Médio :");
    m.lbMedia = kg ? fmt(",0.000", m.xPeso) : QStringLiteral("0,000");
  } else {
    m.lbDescMedia = QStringLiteral("Unidade Média :");
    // Guards the division; beyond it any positive quantity counts as at least one unit, so 1 over
    // a weight of 4 shows 1 and not 0.
    if (m.xPeso <= 0 || e.quantidade <= 0)
      m.MediaQuantidade = 0;
    else
      m.MediaQuantidade = static_cast<int>(std::max<std::int64_t>(1, common::ArredondaInteiro(e.quantidade / m.xPeso)));
    m.lbMedia = fmt(",0", m.MediaQuantidade);
  }
  return m;
}

// Reads text with comma decimals: "1.234,50" is 1234.5. Every point is dropped as a thousands
// mark, so "12.5" reads as 125. Empty or non-numeric text gives nullopt, not 0.
std::optional<double> NumeroMedia(const QString& texto) {
  QString t = texto.trimmed();
  t.remove('.');
  t.replace(',', '.');
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// A quantity equal to the shipped one passes, and origin BO is exempt.
std::optional<QString> VerificaExpedicao(double expedido, const QString& origem, double quantidade) {
  if (expedido > 0 && origem != QLatin1String("BO") && quantidade < expedido)
    return QStringLiteral("Este Item está Expedido. Somente quantidades maiores do que a expedida (") +
           fmt("###,###,##0.000", expedido) + QStringLiteral(") serão aceitas.");
  return std::nullopt;
}

// Each test can only block; an order that passes them all still needs lacreVazio. Origin BO is
// exempt from the pedidoRefaturado test, and a cancelled order stays open when
// possuiPedidosDistribuidos is set.
bool alterarPedido(const EstadoPedido& p) {
  if (p.derivado) return false;
  if (p.fechado == 1) return false;
  if (p.situacaoPed == QLatin1String("Faturado")) return false;
  if (p.pedidoRefaturado == 1 && p.origem != QLatin1String("BO")) return false;
  if (p.condicaoPedido == QLatin1String("FATURADO")) return false;
  if (p.condicaoPedido == QLatin1String("CANCELADO") && !p.possuiPedidosDistribuidos) return false;
  if (p.origem != QLatin1String("CA") && p.origem != QLatin1String("BO")) return false;
  return p.lacreVazio;
}

// Fields that a branch does not assign keep the starting value of EstadoBotoesItens, so a branch
// that sets only some buttons says nothing about the others.
EstadoBotoesItens BotoesAposRolagem(const EntradaBotoes& e) {
  EstadoBotoesItens s;
  const auto& p = e.pedido;
  const auto cortes = [&s](bool on) { s.listaCortes = s.cortar = on; };
  const auto painel = [&s] {
    s.adiciona = s.altera = s.exclui = s.listaCortes = s.cortar = s.liberarPreco = s.composicao = s.adicionaItens = true;
  };
  // Comes first and returns, so a closed or derived order keeps only altera on and never reaches
  // the calcular rule at the end.
  if (p.fechado == 1 || p.derivado) {
    s.adiciona = s.exclui = false;
    s.altera = true;
    cortes(false);
    s.grid = false;
    return s;
  }
  if (e.calculoFaturamento == QLatin1String("METODO_C")) return s;
  const bool bo = p.origem == QLatin1String("BO");
  if (e.formaFaturamento == QLatin1String("R")) {
    // The second alternative does not look at the origin, so a BO order with modoEmbarque above 0
    // is treated as open here and does not reach the BO branch below.
    const bool aberto = (p.lacreVazio && p.origem == QLatin1String("CA")) ||
                        (p.modoEmbarque > 0 && p.situacaoPed != QLatin1String("Faturado") && p.pedidoRefaturado != 1);
    if (aberto) {
      s.adiciona = true;
      // An item with shipped quantity may be changed but not deleted or cut.
      if (e.expedidoItem > 0) {
        s.altera = true;
        s.exclui = false;
        s.grid = false;
        cortes(false);
      } else if (!p.derivado) {
        painel();
        s.grid = true;
      }
    } else if (bo && p.situacaoPed != QLatin1String("Faturado")) {
      s.adiciona = false;
      s.altera = s.exclui = true;
      cortes(false);
      if (!p.derivado) s.grid = true;
    } else {
      s.altera = true;
      cortes(true);
    }
  } else {
    if (p.condicaoPedido == QLatin1String("FATURADO") || (p.pedidoRefaturado == 1 && !bo)) {
      s.adiciona = s.exclui = false;
      cortes(false);
      s.grid = false;
    } else if (!bo) {
      if (e.expedidoItem <= 0) {
        if (!p.derivado) {
          painel();
          s.grid = true;
        }
      } else {
        // Same limits as for a shipped item above, except that adiciona and grid are left
        // unassigned.
        s.altera = true;
        s.exclui = false;
        cortes(false);
      }
    } else {
      s.adiciona = false;
      s.altera = s.exclui = true;
      cortes(false);
      if (!p.derivado) s.grid = true;
    }
  }
  if (e.mix) s.calcular = !e.itensVazio;
  return s;
}

// The total is rounded to a whole number before subtracting: 100 planned and 60.4 entered leave
// 40. An excess gives 0, never a negative rest.
double RestanteMix(double quantidadePrevista, double totalQuantidadeItem) {
  return std::max(0.0, quantidadePrevista - ArredondaValor(0, totalQuantidadeItem));
}

double QuantidadeMix(double quantidade, double quantidadePrevista) {
  return quantidade > quantidadePrevista ? quantidade : quantidadePrevista;
}

// Once the order has items all three header controls are locked. Without items only the
// representative button may change, and only under filter "E" with a representative typing.
TravaCabecalho TravaCabecalhoItens(bool temItens, const QString& filtroDigitacao, bool representanteDigitando,
                                   const QString& tipoRepresentante) {
  if (temItens) return {false, false, false};
  TravaCabecalho t;
  if (filtroDigitacao == QLatin1String("E") && representanteDigitando)
    t.botaoRepresentante = tipoRepresentante == QLatin1String("S") || tipoRepresentante == QLatin1String("G");
  return t;
}

// Later rules override earlier ones: selection turns a red or green font white, and a price under
// the minimum turns it red again while the selected background stays.
CorCelula CorCelulaItem(const QString& rotulo, double quantidade, double quantidadeCorte, bool selecionada,
                        bool permiteLiberarPreco, bool itensEmEdicao, const QString& unitario,
                        const QString& precoMinimo) {
  CorCelula c;
  if (rotulo == QLatin1String("CANCELADO"))
    c.fonte = CorCelula::Fonte::Vermelha;
  else if (quantidade == 0 && quantidadeCorte > 0)
    c.fonte = CorCelula::Fonte::Verde;
  if (selecionada) {
    c.fonte = CorCelula::Fonte::Branca;
    c.fundoSelecionado = true;
  }
  if (permiteLiberarPreco && !itensEmEdicao) {
    // Compares the texts of the cells, not stored values; if either cannot be read as a number the
    // price rule does not apply.
    const auto u = NumeroMedia(unitario), m = NumeroMedia(precoMinimo);
    if (u && m && *u < *m) {
      c.fonte = CorCelula::Fonte::Vermelha;
      c.mostraMensagem = true;
    }
  }
  return c;
}

// Mode 0 forbids lowering and mode 1 forbids raising; an unchanged value passes in both. From 5,
// mode 0 refuses 4 and accepts 6. Any other mode, or permiteVisualizar other than 1, refuses
// nothing here.
std::optional<RecusaItem> PermissaoComissao(double permiteVisualizar, double modoAlteracao, double valor,
                                            double oldComissao) {
  if (permiteVisualizar != 1) return std::nullopt;
  const auto recusa = [](const QString& mensagem) {
    return RecusaItem::de(ui::MsgKind::Information, mensagem);
  };
  if (modoAlteracao == 0 && valor < oldComissao)
    return recusa(QStringLiteral("Usuário não possui permissão para reduzir o percentual de comissão!"));
  if (modoAlteracao == 1 && valor > oldComissao)
    return recusa(QStringLiteral("Usuário não possui permissão para aumentar o percentual de comissão!"));
  return std::nullopt;
}

// Whole thousandths, halves away from zero, so values can be compared as integers without binary
// residue: 1.2346 gives 1235.
long long Milesimos(double v) { return std::llround(v * 1000.0); }

}  // namespace varno::orderitems
