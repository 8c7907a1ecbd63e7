-- Closing, reopening and enabling an order: the user's reopen right, transfer orders, the
-- supervisor who confirmed an enabling, and the server routines the close and reopen call.
-- Every object is created only when missing, so other files may bring the same ones.
SET client_min_messages = warning;
-- Discounts shown by the order editor: the agent's and customer's permissions, the SUFRAMA
-- rate of a category for a state's region, and the discount-condition functions.
CREATE SCHEMA IF NOT EXISTS varno_ven_pkg_condicao_desconto AUTHORIZATION "VARNO";
ALTER TABLE varno_fin.representante
  ADD COLUMN IF NOT EXISTS desconto_promocional numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto_concedido   numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto_especial    numeric(1) DEFAULT 0;
ALTER TABLE varno_fin.cliente ADD COLUMN IF NOT EXISTS permitir_desconto_especial numeric(1) DEFAULT 0;
ALTER TABLE varno_mat.estado ADD COLUMN IF NOT EXISTS codigo_regiao_uf numeric(5);
-- A head office's agreement offered to its branches.
ALTER TABLE varno_ven.condicao_desconto ADD COLUMN IF NOT EXISTS incluir_rede numeric(1) DEFAULT 0;
-- An agreement may also fix the promotional and special discounts, and cap what the user types
-- in each of the three ("_ate", empty: no cap of its own).
ALTER TABLE varno_ven.condicao_desconto
  ADD COLUMN IF NOT EXISTS desconto_promocional     numeric(15,2),
  ADD COLUMN IF NOT EXISTS desconto_promocional_ate numeric(15,2),
  ADD COLUMN IF NOT EXISTS desconto_especial        numeric(15,2),
  ADD COLUMN IF NOT EXISTS desconto_especial_ate    numeric(15,2),
  ADD COLUMN IF NOT EXISTS desconto_financeiro_ate  numeric(15,2);
ALTER TABLE varno_ven.item_grupo_icms
  ADD COLUMN IF NOT EXISTS codigo_regiao_uf numeric(5),
  ADD COLUMN IF NOT EXISTS desconto_suframa numeric(7,4);

-- Further header fields of the order editor.
ALTER TABLE varno_ven.categoria_pedido ADD COLUMN IF NOT EXISTS utiliza_numeracao_nf_reservada numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.tabela_preco ADD COLUMN IF NOT EXISTS codigo_empresa numeric(5);
ALTER TABLE varno_ven.secao_comercial_cliente ADD COLUMN IF NOT EXISTS sequencial_tabela_preco numeric(10);
CREATE TABLE IF NOT EXISTS varno_mat.categoria_entrada (
  sequencial_categoria_entrada numeric(10) PRIMARY KEY,
  descricao                    varchar(100),
  solicitar_boletim_ocorrencia numeric(1) DEFAULT 0
);
-- (other files bring more columns of the entry invoice; none is required here)
CREATE TABLE IF NOT EXISTS varno_mat.nota_entrada (
  chave                        numeric(12),
  codigo_empresa               numeric(5),
  especie                      varchar(10),
  serie                        varchar(5),
  numero_nota                  numeric(10),
  data_emissao                 oracle.date,
  data_entrada                 oracle.date,
  codigo_cliente               numeric(10),
  situacao                     varchar(1),
  sequencial_categoria_entrada numeric(10)
);
ALTER TABLE varno_mat.nota_entrada ADD COLUMN IF NOT EXISTS sequencial_categoria_entrada numeric(10);
ALTER TABLE varno_mat.nota_entrada ADD COLUMN IF NOT EXISTS codigo_cliente numeric(10);
ALTER TABLE varno_mat.nota_entrada ADD COLUMN IF NOT EXISTS numero_nota numeric(10);
ALTER TABLE varno_mat.nota_entrada ADD COLUMN IF NOT EXISTS chave numeric(12);
ALTER TABLE varno_mat.nota_entrada ADD COLUMN IF NOT EXISTS situacao varchar(1);
ALTER TABLE varno_mat.nota_entrada ADD COLUMN IF NOT EXISTS data_emissao oracle.date;
CREATE INDEX IF NOT EXISTS nota_entrada_chave_idx ON varno_mat.nota_entrada (chave);

SET ROLE "VARNO";

ALTER TABLE varno_rh.funcionario ADD COLUMN IF NOT EXISTS permite_reabrir_pedido numeric(1) DEFAULT 0;
-- The card species' integration (the checkout's own file adds the rest).
ALTER TABLE varno_fin.especie_cobranca ADD COLUMN IF NOT EXISTS id_auto_texto_integracao numeric(10);
-- The second login that confirmed an order enabled without the tax registry.
ALTER TABLE varno_fin.ocorrencia_cliente ADD COLUMN IF NOT EXISTS usuario_confirmacao varchar(30);

-- Redelivery history of an order: its return bulletins of operation 'R', their reason and the
-- delivery control of the same order and bulletin (columns added at the end of this file).
CREATE TABLE IF NOT EXISTS varno_ven.boletim_ocorrencia_dev (
  id_boletim_ocorrencia_dev numeric(10) PRIMARY KEY,
  codigo_empresa            numeric(5),
  codigo_cliente            numeric(10),
  data                      oracle.date,
  refaturamento             numeric(1) DEFAULT 0,
  pendente_refaturamento    numeric(1) DEFAULT 0
);
CREATE TABLE IF NOT EXISTS varno_ven.motivo_devolucao_venda (
  id_motivo_devolucao_venda     numeric(10),
  codigo_motivo_devolucao_venda numeric(10),
  descricao                     varchar(100)
);

-- Transfer orders between companies; the sales order they produce cannot be changed by hand.
CREATE TABLE IF NOT EXISTS varno_pcp.ordem_transferencia (
  id_ordem_transferencia   numeric(10) PRIMARY KEY,
  codigo_empresa_origem    numeric(5),
  codigo_empresa_destino   numeric(5),
  data                     oracle.date,
  transf_sequencial_pedido numeric(10)
);
CREATE INDEX IF NOT EXISTS ordem_transferencia_pedido ON varno_pcp.ordem_transferencia (transf_sequencial_pedido);

-- Answers the business validation gives for given orders (a row with a null answer accepts
-- the order); orders without a row get the ordinary checks.
CREATE TABLE IF NOT EXISTS varno_ven.validacao_pedido_resposta (
  sequencial_pedido numeric(10) PRIMARY KEY,
  resposta          varchar(250)
);

-- Calls of the chain-distribution routines, one row per call.
CREATE TABLE IF NOT EXISTS varno_ven.distribuicao_rede_chamada (
  id        bigserial PRIMARY KEY,
  rotina    varchar(40) NOT NULL,
  sequencial_pedido numeric(10) NOT NULL,
  data      timestamp DEFAULT clock_timestamp()
);

CREATE OR REPLACE FUNCTION varno_ven_pkg_pedido.validar_pedido(p_sequencial_pedido double precision) RETURNS varchar
  LANGUAGE plpgsql STABLE
  AS $$
DECLARE
  p varno_ven.pedido%ROWTYPE;
  r varno_ven.validacao_pedido_resposta%ROWTYPE;
  n_itens integer;
  n_incompletos integer;
BEGIN
  SELECT * INTO r FROM varno_ven.validacao_pedido_resposta WHERE sequencial_pedido = p_sequencial_pedido::numeric;
  IF FOUND THEN
    RETURN r.resposta;
  END IF;
  SELECT * INTO p FROM varno_ven.pedido WHERE sequencial_pedido = p_sequencial_pedido::numeric;
  IF NOT FOUND THEN
    RETURN format('Pedido %s não encontrado!', p_sequencial_pedido::numeric);
  END IF;
  IF p.situacao = 'C' THEN
    RETURN 'Pedido cancelado não pode ser fechado!';
  END IF;
  IF p.codigo_cliente IS NULL THEN
    RETURN 'Pedido sem cliente informado!';
  END IF;
  SELECT count(*),
         count(*) FILTER (WHERE coalesce(i.quantidade, 0) <= 0 OR coalesce(i.valor_unitario, 0) <= 0)
    INTO n_itens, n_incompletos
    FROM varno_ven.item_pedido i
   WHERE i.sequencial_pedido = p.sequencial_pedido
     AND coalesce(i.rotulo, ' ') <> 'CANCELADO';
  IF n_itens = 0 THEN
    RETURN 'Pedido sem itens!';
  END IF;
  IF n_incompletos > 0 THEN
    RETURN 'Pedido possui itens sem quantidade ou sem preço!';
  END IF;
  RETURN NULL;
END $$;
COMMENT ON FUNCTION varno_ven_pkg_pedido.validar_pedido(double precision)
  IS 'Returns null when the order may be closed, else the reason it may not.';

CREATE OR REPLACE FUNCTION varno_ven_pkg_pedido.gera_pedido_distribuicao_rede(p_sequencial_pedido double precision)
  RETURNS void
  LANGUAGE plpgsql
  AS $$
BEGIN
  -- The chain distribution itself is generated by the approval outside this system.
  IF NOT EXISTS (SELECT 1 FROM varno_ven.pedido WHERE sequencial_pedido = p_sequencial_pedido::numeric) THEN
    PERFORM public.raise_application_error(-20001, format('Pedido %s não encontrado!', p_sequencial_pedido::numeric));
  END IF;
  INSERT INTO varno_ven.distribuicao_rede_chamada (rotina, sequencial_pedido)
    VALUES ('GERA_PEDIDO_DISTRIBUICAO_REDE', p_sequencial_pedido::numeric);
END $$;
COMMENT ON FUNCTION varno_ven_pkg_pedido.gera_pedido_distribuicao_rede(double precision)
  IS 'Returns nothing; raises ORA-20001 when the order does not exist, else notes the call.';

CREATE OR REPLACE FUNCTION varno_ven_pkg_pedido.desfaz_pedido_distrib_rede(p_sequencial_pedido double precision)
  RETURNS void
  LANGUAGE plpgsql
  AS $$
BEGIN
  -- The orders derived from the chain order are cancelled.
  UPDATE varno_ven.pedido
     SET situacao = 'C', data_cancelamento = sysdate(), fechado = 0
   WHERE sequencial_pedido_origem = p_sequencial_pedido::numeric
     AND coalesce(situacao, 'A') <> 'C';
  INSERT INTO varno_ven.distribuicao_rede_chamada (rotina, sequencial_pedido)
    VALUES ('DESFAZ_PEDIDO_DISTRIB_REDE', p_sequencial_pedido::numeric);
END $$;
COMMENT ON FUNCTION varno_ven_pkg_pedido.desfaz_pedido_distrib_rede(double precision)
  IS 'Returns nothing: cancels the orders derived from the chain order.';

-- The discounts of the agreements (VARNO_VEN.CONDICAO_DESCONTO) matching an order: company,
-- customer, agent, species and payment condition each null (any) or equal; a chain's own
-- agreements (REDE 1) are not the order's. Each value comes from the most specific matching
-- agreement that sets it (the company first, then customer, agent, species, condition); none: 0.
CREATE OR REPLACE FUNCTION varno_ven_pkg_condicao_desconto.valor_condicao(p_tipo text, p_empresa double precision,
    p_agente double precision, p_cliente double precision, p_especie double precision, p_condicao double precision)
  RETURNS double precision
  LANGUAGE sql STABLE
  AS $$
    SELECT coalesce((SELECT x.valor::double precision
                       FROM (SELECT CASE p_tipo
                                      WHEN 'FINANCEIRO' THEN
                                        CASE WHEN coalesce(c.desconto_financeiro, 0) > 0 THEN c.desconto_financeiro
                                             ELSE coalesce(c.desconto_instrucao, 0) END
                                      WHEN 'FINANCEIRO_ATE' THEN c.desconto_financeiro_ate
                                      WHEN 'PROMOCIONAL' THEN c.desconto_promocional
                                      WHEN 'PROMOCIONAL_ATE' THEN c.desconto_promocional_ate
                                      WHEN 'ESPECIAL' THEN c.desconto_especial
                                      WHEN 'ESPECIAL_ATE' THEN c.desconto_especial_ate
                                    END valor, c.*
                               FROM varno_ven.condicao_desconto c
                              WHERE (c.codigo_empresa IS NULL OR c.codigo_empresa = p_empresa::numeric)
                                AND (c.codigo_cliente IS NULL OR c.codigo_cliente = p_cliente::numeric)
                                AND (c.codigo_representante IS NULL OR c.codigo_representante = p_agente::numeric)
                                AND (c.seq_especie_cobranca IS NULL OR c.seq_especie_cobranca = p_especie::numeric)
                                AND (c.seq_condicao_pagamento IS NULL
                                     OR c.seq_condicao_pagamento = p_condicao::numeric)
                                AND coalesce(c.rede, 0) = 0) x
                      WHERE x.valor IS NOT NULL
                      ORDER BY x.codigo_empresa DESC NULLS LAST, x.codigo_cliente DESC NULLS LAST,
                               x.codigo_representante DESC NULLS LAST, x.seq_especie_cobranca DESC NULLS LAST,
                               x.seq_condicao_pagamento DESC NULLS LAST, x.id_condicao_desconto
                      LIMIT 1), 0) $$;
COMMENT ON FUNCTION varno_ven_pkg_condicao_desconto.valor_condicao(text, double precision, double precision,
    double precision, double precision, double precision)
  IS 'Returns the discount (FINANCEIRO, PROMOCIONAL, ESPECIAL) or the cap (…_ATE) of the most specific agreement matching the order that sets it; 0 when none does.';
CREATE OR REPLACE FUNCTION varno_ven_pkg_condicao_desconto.desconto_financeiro(p_empresa double precision,
    p_agente double precision, p_cliente double precision, p_especie double precision, p_condicao double precision)
  RETURNS double precision LANGUAGE sql STABLE
  AS $$ SELECT varno_ven_pkg_condicao_desconto.valor_condicao('FINANCEIRO', p_empresa, p_agente, p_cliente,
                                                              p_especie, p_condicao) $$;
-- Without a cap of its own the financial discount's cap is the agreed discount itself.
CREATE OR REPLACE FUNCTION varno_ven_pkg_condicao_desconto.desconto_financeiro_ate(p_empresa double precision,
    p_agente double precision, p_cliente double precision, p_especie double precision, p_condicao double precision)
  RETURNS double precision LANGUAGE sql STABLE
  AS $$ SELECT CASE WHEN varno_ven_pkg_condicao_desconto.valor_condicao('FINANCEIRO_ATE', p_empresa, p_agente,
                                                                        p_cliente, p_especie, p_condicao) > 0
                    THEN varno_ven_pkg_condicao_desconto.valor_condicao('FINANCEIRO_ATE', p_empresa, p_agente,
                                                                        p_cliente, p_especie, p_condicao)
                    ELSE varno_ven_pkg_condicao_desconto.desconto_financeiro(p_empresa, p_agente, p_cliente,
                                                                             p_especie, p_condicao) END $$;
CREATE OR REPLACE FUNCTION varno_ven_pkg_condicao_desconto.desconto_promocional(p_empresa double precision,
    p_agente double precision, p_cliente double precision, p_especie double precision, p_condicao double precision)
  RETURNS double precision LANGUAGE sql STABLE
  AS $$ SELECT varno_ven_pkg_condicao_desconto.valor_condicao('PROMOCIONAL', p_empresa, p_agente, p_cliente,
                                                              p_especie, p_condicao) $$;
CREATE OR REPLACE FUNCTION varno_ven_pkg_condicao_desconto.desconto_promocional_ate(p_empresa double precision,
    p_agente double precision, p_cliente double precision, p_especie double precision, p_condicao double precision)
  RETURNS double precision LANGUAGE sql STABLE
  AS $$ SELECT varno_ven_pkg_condicao_desconto.valor_condicao('PROMOCIONAL_ATE', p_empresa, p_agente, p_cliente,
                                                              p_especie, p_condicao) $$;
CREATE OR REPLACE FUNCTION varno_ven_pkg_condicao_desconto.desconto_especial(p_empresa double precision,
    p_agente double precision, p_cliente double precision, p_especie double precision, p_condicao double precision)
  RETURNS double precision LANGUAGE sql STABLE
  AS $$ SELECT varno_ven_pkg_condicao_desconto.valor_condicao('ESPECIAL', p_empresa, p_agente, p_cliente,
                                                              p_especie, p_condicao) $$;
CREATE OR REPLACE FUNCTION varno_ven_pkg_condicao_desconto.desconto_especial_ate(p_empresa double precision,
    p_agente double precision, p_cliente double precision, p_especie double precision, p_condicao double precision)
  RETURNS double precision LANGUAGE sql STABLE
  AS $$ SELECT varno_ven_pkg_condicao_desconto.valor_condicao('ESPECIAL_ATE', p_empresa, p_agente, p_cliente,
                                                              p_especie, p_condicao) $$;

RESET ROLE;
ALTER TABLE varno_ven.boletim_ocorrencia_dev
  ADD COLUMN IF NOT EXISTS operacao                  varchar(10),
  ADD COLUMN IF NOT EXISTS sequencial_pedido         numeric(10),
  ADD COLUMN IF NOT EXISTS id_motivo_devolucao_venda numeric(10),
  ADD COLUMN IF NOT EXISTS observacao                varchar(4000),
  ADD COLUMN IF NOT EXISTS usuario                   varchar(30);
ALTER TABLE varno_ven.controle_pedido_entregas ADD COLUMN IF NOT EXISTS id_boletim_ocorrencia_dev numeric(10);
GRANT USAGE ON SCHEMA varno_ven_pkg_pedido, varno_ven_pkg_condicao_desconto TO "VARNO_USER";
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA varno_ven_pkg_condicao_desconto TO "VARNO_USER";
GRANT EXECUTE ON FUNCTION varno_ven_pkg_pedido.validar_pedido(double precision),
  varno_ven_pkg_pedido.gera_pedido_distribuicao_rede(double precision),
  varno_ven_pkg_pedido.desfaz_pedido_distrib_rede(double precision) TO "VARNO_USER";
