-- What the order items read and write: the item row's columns, the product, material and unit
-- registers, the agent's product lines, FIFO campaigns, export and distribution rows of an item,
-- compositions, return bulletins, and the server routines the item screens call: the price
-- function, the quantity factor, the item total, the average weight, the commission, the gross
-- weight and the quantity still to be re-invoiced.
-- Every object is created only when missing, so other files may bring the same ones.
SET client_min_messages = warning;
CREATE SCHEMA IF NOT EXISTS varno_ven_pkg_tabela_preco AUTHORIZATION "VARNO";
CREATE SCHEMA IF NOT EXISTS varno_ven_pkg_item_preco AUTHORIZATION "VARNO";
CREATE SCHEMA IF NOT EXISTS varno_ven_pkg_item_pedido AUTHORIZATION "VARNO";
CREATE SCHEMA IF NOT EXISTS varno_ven_pkg_boletim_pedido_refaturado AUTHORIZATION "VARNO";

-- The item row: every column the item dataset stores (the model's rules: 91_item_pedido_modelo.sql).
ALTER TABLE varno_ven.item_pedido
  ADD COLUMN IF NOT EXISTS sequencial_produto             numeric(10),
  ADD COLUMN IF NOT EXISTS quantidade_original            numeric(12,3),
  ADD COLUMN IF NOT EXISTS valor_unitario_tabela          numeric(15,4),
  ADD COLUMN IF NOT EXISTS acrescimo_financeiro           numeric(15,4) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto                       numeric(9,4) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS data_validade                  oracle.date,
  ADD COLUMN IF NOT EXISTS modo_embarque                  varchar(1),
  ADD COLUMN IF NOT EXISTS preco_custo                    numeric(15,4) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS peso_minimo_expedicao          numeric(12,3),
  ADD COLUMN IF NOT EXISTS id_contrato                    numeric(10),
  ADD COLUMN IF NOT EXISTS id_tabela_pcp                  numeric(10),
  ADD COLUMN IF NOT EXISTS comissao                       numeric(9,4),
  ADD COLUMN IF NOT EXISTS sequencial_produto_faturamento numeric(10),
  ADD COLUMN IF NOT EXISTS unidade_medida_faturamento     varchar(10),
  ADD COLUMN IF NOT EXISTS permite_carregar_producao_dia  numeric(1),
  ADD COLUMN IF NOT EXISTS quantidade_expedido            numeric(12,3) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS quantidade_peso                numeric(12,3),
  ADD COLUMN IF NOT EXISTS quantidade_peso_bruto          numeric(12,3),
  ADD COLUMN IF NOT EXISTS quantidade_faturamento         numeric(12,3),
  ADD COLUMN IF NOT EXISTS valor_unitario_faturamento     numeric(15,4),
  ADD COLUMN IF NOT EXISTS id_ordem_venda                 numeric(10),
  ADD COLUMN IF NOT EXISTS id_destino_abate               numeric(10),
  ADD COLUMN IF NOT EXISTS limite_credito_cliente         numeric(15,2),
  ADD COLUMN IF NOT EXISTS peso_minimo_negociado          numeric(12,3),
  ADD COLUMN IF NOT EXISTS valor_unitario_minimo          numeric(15,4),
  ADD COLUMN IF NOT EXISTS codigo_item_pedido_cliente     numeric(10),
  ADD COLUMN IF NOT EXISTS codigo_produto_cliente         varchar(60),
  ADD COLUMN IF NOT EXISTS quantidade_auxiliar            numeric(12,3),
  ADD COLUMN IF NOT EXISTS observacao                     varchar(4000),
  ADD COLUMN IF NOT EXISTS peso_medio_estoque             numeric(12,4),
  ADD COLUMN IF NOT EXISTS numero_drawnback               varchar(30),
  ADD COLUMN IF NOT EXISTS quantidade_corte               numeric(12,3),
  ADD COLUMN IF NOT EXISTS desativar_contrato             numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS trava_qtde_item_refaturado     numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS id_campanha_fifo               numeric(10),
  ADD COLUMN IF NOT EXISTS tipo_unidade_medida            varchar(2),
  ADD COLUMN IF NOT EXISTS valor_unitario_us              numeric(15,4),
  ADD COLUMN IF NOT EXISTS sequencial_tabela_preco        numeric(10),
  ADD COLUMN IF NOT EXISTS peso_bruto                     numeric(12,3);

ALTER TABLE varno_ven.produto
  ADD COLUMN IF NOT EXISTS sequencial_produto            numeric(10),
  ADD COLUMN IF NOT EXISTS sequencial_linha              numeric(10),
  ADD COLUMN IF NOT EXISTS tipo_classificacao            varchar(5),
  ADD COLUMN IF NOT EXISTS quantidade_embalagem          numeric(12,3),
  ADD COLUMN IF NOT EXISTS codigo_unidade_medida         varchar(10),
  ADD COLUMN IF NOT EXISTS codigo_unidade_peso           varchar(10),
  ADD COLUMN IF NOT EXISTS peso_liquido                  numeric(12,4),
  ADD COLUMN IF NOT EXISTS peso_bruto                    numeric(12,4),
  ADD COLUMN IF NOT EXISTS codigo_material               varchar(20),
  ADD COLUMN IF NOT EXISTS permite_carregar_producao_dia numeric(1) DEFAULT 1,
  ADD COLUMN IF NOT EXISTS tipo_unidade_expedicao        varchar(1) DEFAULT 'U',
  ADD COLUMN IF NOT EXISTS forma_expedicao_padrao        varchar(1) DEFAULT 'L';

ALTER TABLE varno_ven.pedido
  ADD COLUMN IF NOT EXISTS restante_mix_produto       numeric(12,3),
  ADD COLUMN IF NOT EXISTS condicao_desconto_acrescer numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS nota_devolucao             numeric(10),
  ADD COLUMN IF NOT EXISTS bloqueia_forma_expedicao   numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS situacao_sintegra          varchar(1),
  ADD COLUMN IF NOT EXISTS pedido_plataforma          numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS expedido                   numeric(1) DEFAULT 0;

ALTER TABLE varno.config_varno
  ADD COLUMN IF NOT EXISTS codigo_pais_empresa         numeric(5),
  ADD COLUMN IF NOT EXISTS moeda_estrangeira1          numeric(10),
  ADD COLUMN IF NOT EXISTS calculo_faturamento         varchar(20),
  ADD COLUMN IF NOT EXISTS forma_faturamento           varchar(1),
  ADD COLUMN IF NOT EXISTS utiliza_tabela_preco        numeric(1),
  ADD COLUMN IF NOT EXISTS valor_unitario_tabela_preco varchar(1),
  ADD COLUMN IF NOT EXISTS utiliza_pedido_plataforma   varchar(1),
  ADD COLUMN IF NOT EXISTS multi_tabela_app_pedido     numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS utiliza_comissao_pedido     numeric(1) DEFAULT 0;

-- 'T' reads the composed commission's table price from the server: a text column.
ALTER TABLE varno.config_varno ALTER COLUMN valor_unitario_tabela_preco DROP DEFAULT;
ALTER TABLE varno.config_varno ALTER COLUMN valor_unitario_tabela_preco TYPE varchar(1)
  USING valor_unitario_tabela_preco::varchar;
ALTER TABLE varno.config_varno ALTER COLUMN valor_unitario_tabela_preco SET DEFAULT '0';

ALTER TABLE varno_ven.parametros
  ADD COLUMN IF NOT EXISTS item_pedido_abaixo_tabela     numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS utiliza_estoque_reservado     numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS habilita_criterio_faturamento numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS bloqueia_forma_expedicao      numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS almoxarifado_padrao           numeric(10),
  ADD COLUMN IF NOT EXISTS altera_comissao_item_pedido   numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS rastreabilidade_refaturamento numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS corte_automatico_pedido       numeric(1) DEFAULT 0;

ALTER TABLE varno_rh.funcionario
  ADD COLUMN IF NOT EXISTS permite_visualizar_comissao  numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS modo_alteracao_comissao      numeric(1),
  ADD COLUMN IF NOT EXISTS permite_desativar_validacao  numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS verifica_estoque             numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS visualiza_criterio_expedicao numeric(1) DEFAULT 0;

-- Prices the server's price function reads besides the table price (empty: none).
ALTER TABLE varno_ven.item_preco
  ADD COLUMN IF NOT EXISTS preco_minimo          numeric(15,4),
  ADD COLUMN IF NOT EXISTS preco_maximo          numeric(15,4),
  ADD COLUMN IF NOT EXISTS preco_acordo          numeric(15,4),
  ADD COLUMN IF NOT EXISTS preco_promocao        numeric(15,4),
  ADD COLUMN IF NOT EXISTS peso_minimo_negociado numeric(12,3),
  ADD COLUMN IF NOT EXISTS comissao              numeric(9,4),
  ADD COLUMN IF NOT EXISTS fator                 numeric(12,6);
ALTER TABLE varno_ven.tabela_preco
  ADD COLUMN IF NOT EXISTS sequencial_tabela_preco_base numeric(10),
  ADD COLUMN IF NOT EXISTS id_tipo_tabela               numeric(10);
ALTER TABLE varno_fin.representante ADD COLUMN IF NOT EXISTS id_tipo_comissao numeric(10);
ALTER TABLE varno_mat.unidade_medida ADD COLUMN IF NOT EXISTS codigo_unidade_medida varchar(10);

-- The item's store-chain row (Part of the distribution): keyed by its own sequence, one per item.
CREATE SEQUENCE IF NOT EXISTS varno_ven.sq_pedido_distribuicao_rede;
ALTER TABLE varno_ven.pedido_distribuicao_rede ALTER COLUMN sequencial_pedido DROP NOT NULL;
ALTER TABLE varno_ven.pedido_distribuicao_rede
  ADD COLUMN IF NOT EXISTS id_pedido_distribuicao_rede numeric(12),
  ADD COLUMN IF NOT EXISTS sequencial_item_pedido      numeric(10);
DO $$
BEGIN
  FOR n IN 1..50 LOOP
    EXECUTE format('ALTER TABLE varno_ven.pedido_distribuicao_rede ADD COLUMN IF NOT EXISTS codigo_cliente_%s numeric(10),'
                   ' ADD COLUMN IF NOT EXISTS quantidade_%s numeric(12,3)', n, n);
  END LOOP;
END $$;

SET ROLE "VARNO";

CREATE TABLE IF NOT EXISTS varno_mat.material (
  codigo_material varchar(20) PRIMARY KEY,
  descricao       varchar(200),
  tipo_material   varchar(1)               -- 'S' a service (no net weight needed)
);
CREATE TABLE IF NOT EXISTS varno_mat.conversao_unidade (
  codigo_material          varchar(20) NOT NULL,
  unidade_medida_conversao varchar(10) NOT NULL,
  fator                    numeric(12,6)
);
CREATE TABLE IF NOT EXISTS varno_mat.historico_bloqueio_material (
  codigo_material varchar(20) NOT NULL,
  data            timestamp NOT NULL,
  tipo            varchar(1)                -- 'B' blocked
);
CREATE TABLE IF NOT EXISTS varno_mat.item_entrada (
  sequencial_nota_entrada numeric(10) NOT NULL,
  codigo_material         varchar(20)
);
-- Product lines released to an agent; DESCONTO other than 0 opens the item's discount.
CREATE TABLE IF NOT EXISTS varno_ven.linha_representante (
  sequencial_linha     numeric(10) NOT NULL,
  codigo_representante numeric(10) NOT NULL,
  desconto             numeric(9,4) DEFAULT 0
);
-- FIFO campaigns: a price for some products, agents and price tables of a company over a period.
CREATE TABLE IF NOT EXISTS varno_ven.campanha_fifo (
  id_campanha_fifo      numeric(10) PRIMARY KEY,
  descricao             varchar(100),
  sequencial_produto    numeric(10),
  preco                 numeric(15,4),
  codigo_empresa        numeric(10),
  id_faixa_fifo         numeric(10),
  data_vigencia_inicial oracle.date,
  data_vigencia_final   oracle.date
);
CREATE TABLE IF NOT EXISTS varno_ven.campanha_fifo_item (
  id_campanha_fifo   numeric(10) NOT NULL,
  sequencial_produto numeric(10) NOT NULL
);
CREATE TABLE IF NOT EXISTS varno_ven.campanha_fifo_representante (
  id_campanha_fifo     numeric(10) NOT NULL,
  codigo_representante numeric(10) NOT NULL
);
CREATE TABLE IF NOT EXISTS varno_ven.campanha_fifo_tabela_preco (
  id_campanha_fifo        numeric(10) NOT NULL,
  sequencial_tabela_preco numeric(10) NOT NULL
);
CREATE TABLE IF NOT EXISTS varno_pec.destino_abate (
  id_destino_abate numeric(10) PRIMARY KEY,
  descricao        varchar(100)
);
CREATE TABLE IF NOT EXISTS varno_ven.ordem_venda (
  id_ordem_venda numeric(10) PRIMARY KEY,
  descricao      varchar(100)
);
CREATE TABLE IF NOT EXISTS varno_ven.item_pedido_exportacao (
  id_item_pedido_exportacao numeric(12),
  sequencial_item_pedido    numeric(10) NOT NULL,
  sequencial_nota_entrada   numeric(10),
  quantidade                numeric(12,3)
);
CREATE TABLE IF NOT EXISTS varno_fin.tipo_comissao (
  id_tipo_comissao numeric(10) PRIMARY KEY,
  descricao        varchar(100),
  composicao       varchar(1)               -- 'O' composed from the table price, 'R' ...
);
CREATE TABLE IF NOT EXISTS varno_ven.tipo_tabela (
  id_tipo_tabela          numeric(10) PRIMARY KEY,
  descricao               varchar(100),
  permitir_alterar_preco  numeric(1)
);
CREATE TABLE IF NOT EXISTS varno_ven.composicao (
  sequencial_produto       numeric(10) NOT NULL,
  sequencial_produto_filho numeric(10) NOT NULL,
  quantidade               numeric(12,3)
);
CREATE TABLE IF NOT EXISTS varno_ven.usuario_forma_expedicao (
  codigo_empresa numeric(5) NOT NULL,
  usuario        varchar(30) NOT NULL
);
CREATE TABLE IF NOT EXISTS varno_ven.motivo_devolucao_venda (
  id_motivo_devolucao_venda     numeric(10),
  codigo_motivo_devolucao_venda numeric(10),
  descricao                     varchar(100)
);
CREATE TABLE IF NOT EXISTS varno_ven.boletim_ocorrencia_dev (
  id_boletim_ocorrencia_dev numeric(10) PRIMARY KEY,
  codigo_empresa            numeric(5),
  codigo_cliente            numeric(10)
);
CREATE TABLE IF NOT EXISTS varno_ven.boletim_ocorrencia_dev_item (
  id_boletim_ocorrencia_dev     numeric(10) NOT NULL,
  sequencial_produto            numeric(10),
  sequencial_item_pedido        numeric(10),
  codigo_motivo_devolucao_venda numeric(10),
  quantidade                    numeric(12,3),
  peso                          numeric(12,3),
  valor_unitario                numeric(15,4),
  codigo_unidade_medida         varchar(10),
  cliente_destino_refaturamento numeric(10),
  quantidade_refaturada         numeric(12,3) DEFAULT 0,
  peso_refaturado               numeric(12,3) DEFAULT 0
);
CREATE TABLE IF NOT EXISTS varno_ven.devolucao_pedido (
  id_devolucao_pedido numeric(10) PRIMARY KEY
);
CREATE TABLE IF NOT EXISTS varno_ven.devolucao_pedido_refaturado (
  id_devolucao_pedido numeric(10) NOT NULL,
  sequencial_pedido   numeric(10) NOT NULL
);

RESET ROLE;
-- The bulletin lines name their return reason by this code.
ALTER TABLE varno_ven.motivo_devolucao_venda ADD COLUMN IF NOT EXISTS codigo_motivo_devolucao_venda numeric(10);
ALTER TABLE varno_ven.boletim_ocorrencia_dev
  ADD COLUMN IF NOT EXISTS operacao            varchar(10),
  ADD COLUMN IF NOT EXISTS tipo_refaturamento  varchar(1);
SET ROLE "VARNO";

-- ---- server routines -------------------------------------------------------------------------

-- The price row of a product in a table for an order: table, minimum, maximum, released,
-- agreed, promotional and campaign prices, and the base table's row when the table has one.
CREATE OR REPLACE FUNCTION varno_ven_pkg_tabela_preco.ppl_tabela_preco(
    p_seq_tabela_preco double precision, p_seq_produto double precision, p_codigo_empresa double precision,
    p_codigo_cliente double precision, p_seq_condicao_pagamento double precision, p_data timestamp,
    p_sequencial_linha double precision, p_sequencial_regiao_venda double precision,
    p_codigo_representante double precision, p_seq_especie_cobranca double precision,
    p_id_secao_comercial double precision, p_peso double precision, p_quantidade_prevista double precision,
    p_sequencial_item_pedido double precision, p_id_campanha_fifo double precision)
  RETURNS TABLE (venda_liberada numeric, preco_fifo numeric, preco_tabela numeric, preco_liberado numeric,
                 preco_acordo numeric, preco_maximo numeric, preco_minimo numeric, preco_minimo_tabela numeric,
                 peso_minimo_negociado numeric, tabela_preco_base numeric, sequencial_produto_base numeric,
                 numero_tabela_base numeric, preco_base numeric, preco_promocao numeric)
  LANGUAGE sql STABLE
  AS $$
    WITH ip AS (
      SELECT i.* FROM varno_ven.item_preco i JOIN varno_ven.tabela_preco t
          ON t.sequencial_tabela_preco = i.sequencial_tabela_preco
       WHERE i.sequencial_tabela_preco = p_seq_tabela_preco AND i.sequencial_produto = p_seq_produto
         AND (coalesce(t.tipo_preco, 'CA') <> 'CO' OR i.sequencial_condicao_pagamento = p_seq_condicao_pagamento)
       ORDER BY i.sequencial_condicao_pagamento NULLS FIRST LIMIT 1),
    lib AS (
      SELECT l.preco_liberado FROM varno_ven.liberacao_preco l
       WHERE l.codigo_empresa = p_codigo_empresa AND l.codigo_cliente = p_codigo_cliente
         AND l.sequencial_tabela_preco = p_seq_tabela_preco AND l.sequencial_produto = p_seq_produto
         AND p_data::date BETWEEN l.data_vencimento::date AND coalesce(l.data_vencimento_final, l.data_vencimento)::date
         AND (l.sequencial_item_pedido IS NULL OR l.sequencial_item_pedido = p_sequencial_item_pedido)
       ORDER BY l.sequencial_item_pedido NULLS LAST, l.id_liberacao_preco DESC LIMIT 1),
    -- A campaign in force for the product on the order's day in its company prices the item:
    -- its price is the table and minimum price, with no promotion or agreement over it.
    camp AS (
      SELECT c.preco FROM varno_ven.campanha_fifo c
       WHERE c.id_campanha_fifo = p_id_campanha_fifo AND c.codigo_empresa = p_codigo_empresa
         AND p_data::date BETWEEN c.data_vigencia_inicial::date AND c.data_vigencia_final::date
         AND c.preco > 0
         AND EXISTS (SELECT 1 FROM varno_ven.campanha_fifo_item ci
                      WHERE ci.id_campanha_fifo = c.id_campanha_fifo AND ci.sequencial_produto = p_seq_produto)),
    base AS (
      SELECT t.sequencial_tabela_preco_base, tb.numero_tabela,
             (SELECT b.preco FROM varno_ven.item_preco b
               WHERE b.sequencial_tabela_preco = t.sequencial_tabela_preco_base
                 AND b.sequencial_produto = p_seq_produto LIMIT 1) AS preco,
             (SELECT b.sequencial_produto FROM varno_ven.item_preco b
               WHERE b.sequencial_tabela_preco = t.sequencial_tabela_preco_base
                 AND b.sequencial_produto = p_seq_produto LIMIT 1) AS produto
        FROM varno_ven.tabela_preco t
        LEFT JOIN varno_ven.tabela_preco tb ON tb.sequencial_tabela_preco = t.sequencial_tabela_preco_base
       WHERE t.sequencial_tabela_preco = p_seq_tabela_preco)
    SELECT CASE WHEN ip.sequencial_produto IS NULL THEN 0 ELSE 1 END::numeric,
           coalesce((SELECT c.preco FROM varno_ven.campanha_fifo c WHERE c.id_campanha_fifo = p_id_campanha_fifo), 0),
           coalesce(camp.preco, ip.preco, 0), coalesce((SELECT preco_liberado FROM lib), 0),
           CASE WHEN camp.preco IS NULL THEN coalesce(ip.preco_acordo, 0) ELSE 0 END,
           coalesce(ip.preco_maximo, 999999999), coalesce(camp.preco, ip.preco_minimo, ip.preco, 0),
           coalesce(camp.preco, ip.preco, 0),
           coalesce(ip.peso_minimo_negociado, 0), coalesce(base.sequencial_tabela_preco_base, 0), base.produto,
           base.numero_tabela, coalesce(base.preco, 0),
           CASE WHEN camp.preco IS NULL THEN coalesce(ip.preco_promocao, 0) ELSE 0 END
      FROM (SELECT 1) one LEFT JOIN ip ON true LEFT JOIN base ON true LEFT JOIN camp ON true $$;
COMMENT ON FUNCTION varno_ven_pkg_tabela_preco.ppl_tabela_preco(double precision, double precision, double precision,
    double precision, double precision, timestamp, double precision, double precision, double precision,
    double precision, double precision, double precision, double precision, double precision, double precision)
  IS 'Returns one price row of the product in the table: VENDA_LIBERADA 1 when the table prices it; the release valid on the day for the client (one tied to the item first); no maximum price reads as 999999999; a campaign in force for the product prices it (table and minimum price, no promotion or agreement).';

-- The table price of a product for a condition, client and region.
CREATE OR REPLACE FUNCTION varno_ven_pkg_tabela_preco.valor_unitario_tabela(p_seq_tabela_preco double precision,
    p_seq_produto double precision, p_sequencial_linha double precision, p_seq_condicao_pagamento double precision,
    p_codigo_cliente double precision, p_sequencial_regiao_venda double precision) RETURNS numeric
  LANGUAGE sql STABLE
  AS $$ SELECT i.preco FROM varno_ven.item_preco i
         WHERE i.sequencial_tabela_preco = p_seq_tabela_preco AND i.sequencial_produto = p_seq_produto
         ORDER BY (i.sequencial_condicao_pagamento = p_seq_condicao_pagamento) DESC NULLS LAST LIMIT 1 $$;
COMMENT ON FUNCTION varno_ven_pkg_tabela_preco.valor_unitario_tabela(double precision, double precision,
    double precision, double precision, double precision, double precision)
  IS 'Returns the table price of the product (the condition''s row first), null when the table does not price it.';

-- The quantity a table prices: the units times the product's factor in the table (1 when none).
CREATE OR REPLACE FUNCTION varno_ven_pkg_item_preco.calcula_fator(p_sequencial_tabela_preco double precision,
    p_sequencial_produto double precision, p_quantidade double precision) RETURNS numeric
  LANGUAGE sql STABLE
  AS $$ SELECT p_quantidade::numeric * coalesce((SELECT i.fator FROM varno_ven.item_preco i
                 WHERE i.sequencial_tabela_preco = p_sequencial_tabela_preco
                   AND i.sequencial_produto = p_sequencial_produto AND i.fator IS NOT NULL LIMIT 1), 1) $$;
COMMENT ON FUNCTION varno_ven_pkg_item_preco.calcula_fator(double precision, double precision, double precision)
  IS 'Returns the quantity times the product''s factor in the table (factor 1 when the table has none).';

-- The average weight of one unit of a product in stock.
CREATE OR REPLACE FUNCTION varno_ven_pkg_item_pedido.peso_medio(p_sequencial_produto double precision,
    p_codigo_empresa double precision, p_data timestamp, p_codigo_almoxarifado double precision) RETURNS numeric
  LANGUAGE sql STABLE
  AS $$ SELECT p.peso_liquido FROM varno_ven.produto p WHERE p.sequencial_produto = p_sequencial_produto $$;
COMMENT ON FUNCTION varno_ven_pkg_item_pedido.peso_medio(double precision, double precision, timestamp, double precision)
  IS 'Returns the average unit weight in stock (here the product''s net weight), null for an unknown product.';

-- The commission of an item.
CREATE OR REPLACE FUNCTION varno_ven_pkg_pedido.comissao(p_sequencial_pedido double precision,
    p_sequencial_produto double precision, p_sequencial_tabela_preco double precision) RETURNS numeric
  LANGUAGE sql STABLE
  AS $$ SELECT i.comissao FROM varno_ven.item_preco i JOIN varno_ven.pedido p ON p.sequencial_pedido = p_sequencial_pedido
         WHERE i.sequencial_produto = p_sequencial_produto
           AND i.sequencial_tabela_preco = coalesce(p_sequencial_tabela_preco, p.sequencial_tabela_preco) LIMIT 1 $$;
COMMENT ON FUNCTION varno_ven_pkg_pedido.comissao(double precision, double precision, double precision)
  IS 'Returns the commission percentage of the product in the item''s (else the order''s) table, null when none.';

-- The gross weight of a net weight of a product (the packaging of each unit added).
CREATE OR REPLACE FUNCTION varno_ven.peso_bruto_produto(p_sequencial_produto double precision, p_peso double precision,
    p_tara double precision, p_quantidade double precision) RETURNS numeric
  LANGUAGE sql STABLE
  AS $$ SELECT coalesce(p_peso, 0)::numeric + coalesce(p_tara, 0)::numeric
               + coalesce(p_quantidade, 0)::numeric * coalesce((SELECT greatest(p.peso_bruto - p.peso_liquido, 0)
                    FROM varno_ven.produto p WHERE p.sequencial_produto = p_sequencial_produto), 0) $$;
COMMENT ON FUNCTION varno_ven.peso_bruto_produto(double precision, double precision, double precision, double precision)
  IS 'Returns the net weight plus the tare plus the units times the product''s packaging weight.';

-- What of a product of a return bulletin is still to be re-invoiced (lines of the destination customer or of none).
CREATE OR REPLACE PROCEDURE varno_ven_pkg_boletim_pedido_refaturado.quantidaderefaturamento(
    p_id_boletim_ocorrencia double precision, p_sequencial_produto double precision,
    p_sequencial_pedido_refatura double precision, p_cliente_destino double precision,
    INOUT p_quantidade_refaturar double precision, INOUT p_peso_refaturar double precision,
    INOUT p_qtde_peso_bruto_refatura double precision)
  LANGUAGE plpgsql
  AS $$
BEGIN
  SELECT coalesce(sum(coalesce(b.quantidade, 0) - coalesce(b.quantidade_refaturada, 0)), 0),
         coalesce(sum(coalesce(b.peso, 0) - coalesce(b.peso_refaturado, 0)), 0)
    INTO p_quantidade_refaturar, p_peso_refaturar
    FROM varno_ven.boletim_ocorrencia_dev_item b
   WHERE b.id_boletim_ocorrencia_dev = p_id_boletim_ocorrencia AND b.sequencial_produto = p_sequencial_produto
     AND (p_cliente_destino IS NULL OR coalesce(b.cliente_destino_refaturamento, p_cliente_destino) = p_cliente_destino);
  p_qtde_peso_bruto_refatura := varno_ven.peso_bruto_produto(p_sequencial_produto, p_peso_refaturar, 0,
                                                             p_quantidade_refaturar);
END $$;
COMMENT ON PROCEDURE varno_ven_pkg_boletim_pedido_refaturado.quantidaderefaturamento(double precision,
    double precision, double precision, double precision, double precision, double precision, double precision)
  IS 'Gives the quantity, net weight and gross weight of the product still to be re-invoiced from the bulletin.';

RESET ROLE;

GRANT USAGE ON SCHEMA varno_ven_pkg_tabela_preco, varno_ven_pkg_item_preco, varno_ven_pkg_item_pedido,
  varno_ven_pkg_boletim_pedido_refaturado TO "VARNO_USER";
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA varno_ven_pkg_tabela_preco, varno_ven_pkg_item_preco,
  varno_ven_pkg_item_pedido TO "VARNO_USER";
GRANT EXECUTE ON ALL PROCEDURES IN SCHEMA varno_ven_pkg_boletim_pedido_refaturado TO "VARNO_USER";
GRANT EXECUTE ON FUNCTION varno_ven_pkg_pedido.comissao(double precision, double precision, double precision),
  varno_ven.peso_bruto_produto(double precision, double precision, double precision, double precision) TO "VARNO_USER";
GRANT USAGE, SELECT ON SEQUENCE varno_ven.sq_pedido_distribuicao_rede TO "VARNO_USER";
