#!/usr/bin/env python3
"""Lays out, field by field, the expected remittance files of the two test titles
(see test_remessa.cpp for the same titles) and the return files the tests read.
Every record lists its fields as (from, to, text) and is checked to cover its
width exactly. Run it from this folder; it rewrites the .rem/.ret files here."""

import unicodedata

ACCENTS = {}
for ch in "ÀÁÂÃÄ":
    ACCENTS[ch] = "A"
ACCENTS["Ç"] = "C"
for ch in "ÈÉÊË":
    ACCENTS[ch] = "E"
for ch in "ÌÍÎÏ":
    ACCENTS[ch] = "I"
ACCENTS["Ñ"] = "N"
for ch in "ÒÓÔÕÖ":
    ACCENTS[ch] = "O"
for ch in "ÙÚÛÜ":
    ACCENTS[ch] = "U"


def norm(text):
    t = text.upper().strip()
    out = []
    for ch in t:
        if " " <= ch <= "~" and ch != "?":
            out.append(ch)
        else:
            out.append(ACCENTS.get(ch, " "))
    return "".join(out)


def Z(text, n):  # zero-filled: right-aligned, fill 0, rightmost kept
    t = norm(str(text))
    return ("0" * max(0, n - len(t)) + t)[-n:] if n else ""


def B(text, n):  # blank-filled: left-aligned, fill blank, leftmost kept
    t = norm(str(text))
    return (t + " " * n)[:n]


def RB(text, n):  # right-aligned, blank-filled
    t = norm(str(text))
    return (" " * max(0, n - len(t)) + t)[-n:]


def LZ(text, n):  # left-aligned, zero-filled on the right
    t = norm(str(text))
    return (t + "0" * n)[:n]


def cents(value, n):
    return Z(str(round(value * 100)), n)


def ddmmyy(d):
    return "%02d%02d%02d" % (d[2], d[1], d[0] % 100) if d else "301299"


def ddmmyyyy(d):
    return "%02d%02d%04d" % (d[2], d[1], d[0]) if d else "30121899"


def rec(width, fields):
    pos = 1
    out = []
    for f, t, text in fields:
        assert f == pos, (f, pos, text)
        assert len(text) == t - f + 1, (f, t, repr(text))
        out.append(text)
        pos = t + 1
    assert pos == width + 1, pos
    return "".join(out)


def mod11(s, base):
    total, w = 0, 2
    for ch in reversed(s):
        total += int(ch) * w
        w = 2 if w == base else w + 1
    d = 11 - total % 11
    return "0" if d >= 10 else str(d)


def days(a, b):
    from datetime import date
    return (date(*b) - date(*a)).days


CEDENTE = dict(kind="J", doc="12345678000195", nome="Frigorífico Varno Ltda",
               agencia="1234", dig_ag="5", conta="12345", dig_conta="6", codigo="654321")
DATA_ARQUIVO = (2024, 5, 10)
HORA_ARQUIVO = "143015"
NUMERO_ARQUIVO = 42

TITULOS = [
    dict(kind="J", doc="11222333000181", nome="Açougue Boi Gordo Ltda",
         rua="Rua das Flores", numero="100", compl="Sala 2", bairro="Centro",
         cidade="Curitiba", uf="PR", cep="80010000",
         seu="PED1001", nosso="1001", doc_num="NF1001",
         emissao=(2024, 5, 2), venc=(2024, 6, 1), valor=1234.56,
         juros=0.50, data_juros=(2024, 6, 2), desconto=10.00, data_desconto=(2024, 5, 25),
         iof=0.0, abatimento=0.0, protesto=(2024, 6, 6), baixa=None,
         aceite="N", especie341="01", especie240="02", emissao_boleto="22",
         instrucoes="PROTESTAR\r\nAPOS 5 DIAS\r\n"),
    dict(kind="F", doc="12345678909", nome="José da Conceição",
         rua="Avenida São João", numero="1500", compl="Apto 3º andar", bairro="Jardim Europa",
         cidade="São Paulo", uf="SP", cep="1035",
         seu="PED1002", nosso="1002", doc_num="NF1002",
         emissao=(2024, 5, 3), venc=(2024, 6, 15), valor=89.90,
         juros=0.0, data_juros=None, desconto=0.0, data_desconto=None,
         iof=1.25, abatimento=5.00, protesto=None, baixa=(2024, 7, 15),
         aceite="A", especie341="05", especie240="17", emissao_boleto="11",
         instrucoes=""),
]


def kind400(k):
    return {"F": "01", "J": "02"}.get(k, "03")


def endereco(t):
    return t["rua"] + " " + t["numero"] + " " + t["compl"]


def remessa_341():
    c = CEDENTE
    lines = [rec(400, [
        (1, 1, "0"), (2, 2, "1"), (3, 9, "REMESSA"), (10, 11, "01"), (12, 26, B("COBRANCA", 15)),
        (27, 30, Z(c["agencia"], 4)), (31, 32, "00"), (33, 37, Z(c["conta"], 5)),
        (38, 38, B(c["dig_conta"], 1)), (39, 46, B("", 8)), (47, 76, B(c["nome"], 30)),
        (77, 79, "341"), (80, 94, B("Banco Itaú S.A.", 15)), (95, 100, ddmmyy(DATA_ARQUIVO)),
        (101, 394, B("", 294)), (395, 400, "000001")])]
    for i, t in enumerate(TITULOS):
        lines.append(rec(400, [
            (1, 1, "1"), (2, 3, kind400(c["kind"])), (4, 17, Z(c["doc"], 14)),
            (18, 21, Z(c["agencia"], 4)), (22, 23, "00"), (24, 28, Z(c["conta"], 5)),
            (29, 29, B(c["dig_conta"], 1)), (30, 37, B("", 8)), (38, 62, B(t["seu"], 25)),
            (63, 70, Z(t["nosso"], 8)), (71, 83, Z("", 13)), (84, 86, Z("109", 3)),
            (87, 107, B("", 21)), (108, 108, "I"), (109, 110, "01"), (111, 120, B(t["doc_num"], 10)),
            (121, 126, ddmmyy(t["venc"])), (127, 139, cents(t["valor"], 13)), (140, 142, "341"),
            (143, 147, "00000"), (148, 149, t["especie341"]), (150, 150, t["aceite"]),
            (151, 156, ddmmyy(t["emissao"])), (157, 160, B("", 4)), (161, 173, cents(t["juros"], 13)),
            (174, 179, ddmmyy(t["data_desconto"]) if t["data_desconto"] else "000000"),
            (180, 192, cents(t["desconto"], 13)), (193, 205, cents(t["iof"], 13)),
            (206, 218, cents(t["abatimento"], 13)), (219, 220, kind400(t["kind"])),
            (221, 234, Z(t["doc"], 14)), (235, 264, B(t["nome"], 30)), (265, 274, B("", 10)),
            (275, 314, B(endereco(t), 40)), (315, 326, B(t["bairro"], 12)),
            (327, 334, LZ(t["cep"], 8)), (335, 349, B(t["cidade"], 15)), (350, 351, RB(t["uf"], 2)),
            (352, 394, B("", 43)), (395, 400, Z(i + 2, 6))]))
    lines.append(rec(400, [(1, 1, "9"), (2, 394, B("", 393)), (395, 400, Z(len(TITULOS) + 2, 6))]))
    return lines


def conta240():
    c = CEDENTE
    return mod11(Z(c["agencia"], 5) + Z(c["conta"], 12), 9)


def remessa_104_240():
    c = CEDENTE
    dv = conta240()
    lines = [rec(240, [
        (1, 3, "104"), (4, 7, "0000"), (8, 8, "0"), (9, 17, B("", 9)), (18, 18, "2"),
        (19, 32, Z(c["doc"], 14)), (33, 48, Z(c["codigo"], 16)), (49, 52, B("", 4)),
        (53, 57, Z(c["agencia"], 5)), (58, 58, Z(c["dig_ag"], 1)), (59, 70, Z(c["conta"], 12)),
        (71, 71, Z(c["dig_conta"], 1)), (72, 72, dv), (73, 102, B(c["nome"], 30)),
        (103, 132, B("CAIXA ECONOMICA FEDERAL", 30)), (133, 142, B("", 10)), (143, 143, "1"),
        (144, 151, ddmmyyyy(DATA_ARQUIVO)), (152, 157, HORA_ARQUIVO), (158, 163, Z(NUMERO_ARQUIVO, 6)),
        (164, 166, "030"), (167, 171, "00000"), (172, 191, B("", 20)), (192, 211, B("", 20)),
        (212, 240, B("", 29))])]
    lines.append(rec(240, [
        (1, 3, "104"), (4, 7, "0001"), (8, 8, "1"), (9, 9, "R"), (10, 11, "01"), (12, 13, "00"),
        (14, 16, "020"), (17, 17, " "), (18, 18, "2"), (19, 33, Z(c["doc"], 15)),
        (34, 49, Z(c["codigo"], 16)), (50, 53, B("", 4)), (54, 58, Z(c["agencia"], 5)),
        (59, 59, Z(c["dig_ag"], 1)), (60, 71, Z(c["conta"], 12)), (72, 72, Z(c["dig_conta"], 1)),
        (73, 73, dv), (74, 103, B(c["nome"], 30)), (104, 143, B("", 40)), (144, 183, B("", 40)),
        (184, 191, Z(NUMERO_ARQUIVO, 8)), (192, 199, ddmmyyyy(DATA_ARQUIVO)), (200, 207, B("", 8)),
        (208, 240, B("", 33))]))
    for i, t in enumerate(TITULOS):
        if t["juros"] > 0:
            juros = "1" + (ddmmyyyy(t["data_juros"]) if t["data_juros"] else "00000000") + cents(t["juros"], 15)
        else:
            juros = "4" + "0" * 23
        if t["desconto"] > 0:
            desc = "1" + (ddmmyyyy(t["data_desconto"]) if t["data_desconto"] else "00000000") + cents(t["desconto"], 15)
        else:
            desc = "0" + "0" * 23
        if t["protesto"] and days(t["venc"], t["protesto"]) > 0:
            prot = "1" + Z(days(t["venc"], t["protesto"]), 2)
        else:
            prot = "300"
        if t["baixa"] and days(t["venc"], t["baixa"]) > 0:
            baixa = "1" + Z(days(t["venc"], t["baixa"]), 3)
        else:
            baixa = "2000"
        lines.append(rec(240, [
            (1, 3, "104"), (4, 7, "0001"), (8, 8, "3"), (9, 13, Z(2 * i + 1, 5)), (14, 14, "P"),
            (15, 15, " "), (16, 17, "01"), (18, 22, Z(c["agencia"], 5)), (23, 23, Z(c["dig_ag"], 1)),
            (24, 35, Z(c["conta"], 12)), (36, 36, Z(c["dig_conta"], 1)), (37, 37, dv),
            (38, 46, B("", 9)), (47, 57, Z(t["nosso"], 11)), (58, 58, "1"), (59, 59, "1"),
            (60, 60, "1"), (61, 62, t["emissao_boleto"]), (63, 73, Z(t["seu"], 11)),
            (74, 77, B("", 4)), (78, 85, ddmmyyyy(t["venc"])), (86, 100, cents(t["valor"], 15)),
            (101, 105, "00000"), (106, 106, " "), (107, 108, t["especie240"]), (109, 109, t["aceite"]),
            (110, 117, ddmmyyyy(t["emissao"])), (118, 141, juros), (142, 165, desc),
            (166, 180, cents(t["iof"], 15)), (181, 195, cents(t["abatimento"], 15)),
            (196, 220, B(t["seu"], 25)), (221, 223, prot), (224, 227, baixa), (228, 229, "09"),
            (230, 239, B("", 10)), (240, 240, " ")]))
        lines.append(rec(240, [
            (1, 3, "104"), (4, 7, "0001"), (8, 8, "3"), (9, 13, Z(2 * i + 2, 5)), (14, 14, "Q"),
            (15, 15, " "), (16, 17, "01"), (18, 18, {"F": "1", "J": "2"}.get(t["kind"], "9")),
            (19, 33, Z(t["doc"], 15)), (34, 73, B(t["nome"], 40)), (74, 113, B(endereco(t), 40)),
            (114, 128, B(t["bairro"], 15)), (129, 136, LZ(t["cep"], 8)), (137, 151, B(t["cidade"], 15)),
            (152, 153, RB(t["uf"], 2)), (154, 154, "0"), (155, 169, Z("", 15)), (170, 209, B("", 40)),
            (210, 212, B("", 3)), (213, 232, B("", 20)), (233, 240, B("", 8))]))
    n = len(lines)
    lines.append(rec(240, [
        (1, 3, "104"), (4, 7, "0001"), (8, 8, "5"), (9, 17, B("", 9)), (18, 23, Z(n, 6)),
        (24, 29, Z("", 6)), (30, 46, Z("", 17)), (47, 69, B("", 23)), (70, 75, Z("", 6)),
        (76, 92, Z("", 17)), (93, 123, B("", 31)), (124, 240, B("", 117))]))
    lines.append(rec(240, [
        (1, 3, "104"), (4, 7, "9999"), (8, 8, "9"), (9, 17, B("", 9)), (18, 23, "000001"),
        (24, 29, Z(n + 2, 6)), (30, 35, B("", 6)), (36, 240, B("", 205))]))
    return lines


def remessa_104_400():
    c = CEDENTE
    lines = [rec(400, [
        (1, 11, "01REMESSA01"), (12, 26, B("COBRANCA", 15)), (27, 30, Z(c["agencia"], 4)),
        (31, 41, Z(c["conta"], 11)), (42, 42, B(c["dig_conta"], 1)), (43, 46, B("", 4)),
        (47, 76, B(c["nome"], 30)), (77, 79, "104"), (80, 94, B("C ECON FEDERAL", 15)),
        (95, 100, ddmmyy(DATA_ARQUIVO)), (101, 389, B("", 289)), (390, 394, Z(NUMERO_ARQUIVO, 5)),
        (395, 400, "000001")])]
    for i, t in enumerate(TITULOS):
        lines.append(rec(400, [
            (1, 1, "1"), (2, 3, kind400(c["kind"])), (4, 17, Z(c["doc"], 14)),
            (18, 21, Z(c["agencia"], 4)), (22, 32, Z(c["conta"], 11)), (33, 33, B(c["dig_conta"], 1)),
            (34, 35, B("", 2)), (36, 37, "00"), (38, 62, B(t["seu"], 25)), (63, 72, Z(t["nosso"], 10)),
            (73, 73, mod11(Z(t["nosso"], 17), 9)), (74, 76, B("", 3)),
            (77, 106, B(t["instrucoes"], 30)), (107, 108, Z("1", 2)), (109, 110, "01"),
            (111, 120, B(t["seu"], 10)), (121, 126, ddmmyy(t["venc"])), (127, 139, cents(t["valor"], 13)),
            (140, 142, "104"), (143, 147, "00000"), (148, 149, "09"), (150, 150, "N"),
            (151, 156, ddmmyy(t["emissao"])), (157, 160, B("", 4)), (161, 173, Z("", 13)),
            (174, 179, Z("", 6)), (180, 192, Z("", 13)), (193, 205, Z("", 13)), (206, 218, Z("", 13)),
            (219, 220, kind400(t["kind"])), (221, 234, Z(t["doc"], 14)), (235, 274, B(t["nome"], 40)),
            (275, 314, B(endereco(t), 40)), (315, 326, B(t["bairro"], 12)), (327, 334, LZ(t["cep"], 8)),
            (335, 349, B(t["cidade"], 15)), (350, 351, RB(t["uf"], 2)), (352, 357, Z("", 6)),
            (358, 367, Z("", 10)), (368, 389, B("", 22)), (390, 391, "00"), (392, 393, "00"),
            (394, 394, "1"), (395, 400, Z(i + 2, 6))]))
    lines.append(rec(400, [(1, 1, "9"), (2, 394, B("", 393)), (395, 400, Z(len(TITULOS) + 2, 6))]))
    return lines


def write(name, lines):
    data = "".join(l + "\r\n" for l in lines).encode("cp1252")
    with open(name, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    write("remessa_341_cnab400.rem", remessa_341())
    write("remessa_104_cnab240.rem", remessa_104_240())
    write("remessa_104_cnab400.rem", remessa_104_400())
