-- Order actions outside the editor: cancellation reasons and the cancel procedure, the move
-- to another company, route-planning links, integration rows, the audit log, the day's
-- sales availability read by the stock-balance query, and the "printed" mark of orders.
-- Every object is created only when missing, so other files may bring the same ones.
SET client_min_messages = warning;
CREATE SCHEMA IF NOT EXISTS varno_fin_pkg_cliente AUTHORIZATION "VARNO";
SET ROLE "VARNO";

-- The list filter of the order screens is a letter ('R' by sales region, 'E' by sales
-- team), not a number.
DO $$
BEGIN
  IF EXISTS (SELECT 1 FROM information_schema.columns
              WHERE table_schema = 'varno_ven' AND table_name = 'parametros'
                AND column_name = 'filtro_digitacao_pedido' AND data_type = 'numeric') THEN
    ALTER TABLE varno_ven.parametros ALTER COLUMN filtro_digitacao_pedido DROP DEFAULT;
    ALTER TABLE varno_ven.parametros ALTER COLUMN filtro_digitacao_pedido TYPE varchar(1)
      USING CASE WHEN filtro_digitacao_pedido = 0 THEN NULL ELSE filtro_digitacao_pedido::text END;
  END IF;
END $$;

-- Order cancellation reasons (row 1 is the system's own and is never offered).
CREATE TABLE IF NOT EXISTS varno_ven.motivo_cancelamento (
  sequencial_motivo_cancelamento numeric(10) PRIMARY KEY,
  descricao                      varchar(100) NOT NULL
);

-- Orders sent to an outside route-planning system and returned from it.
CREATE TABLE IF NOT EXISTS varno_ven.retorno_roteirizador_pedido (
  id_retorno_roteirizador_pedido numeric(10) PRIMARY KEY,
  id_retorno_roteirizador        numeric(10) NOT NULL,
  sequencial_pedido              numeric(10) NOT NULL,
  codigo_empresa                 numeric(5) NOT NULL
);
CREATE INDEX IF NOT EXISTS retorno_roteirizador_pedido_pedido
  ON varno_ven.retorno_roteirizador_pedido (sequencial_pedido);

-- Integration rows of an order.
CREATE TABLE IF NOT EXISTS varno_ven.pedido_integracao (
  id_pedido_integracao numeric(10) PRIMARY KEY,
  sequencial_pedido    numeric(10) NOT NULL,
  situacao_integracao  varchar(1)
);
CREATE INDEX IF NOT EXISTS pedido_integracao_pedido ON varno_ven.pedido_integracao (sequencial_pedido);

-- Audit lines (written only while CONFIG_VARNO.ATIVA_LOG_AUDITORIA is not 0).
CREATE TABLE IF NOT EXISTS varno.log_varno (
  usuario    varchar(30),
  data       oracle.date,
  form       varchar(100),
  action     varchar(100),
  observacao varchar(4000)
);

-- Order columns of the printout.
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS impresso numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS modelo_impressao_pedido varchar(1);
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS id_contrato numeric(10);

-- The day's sales availability of a company: per product the quantities allotted to each
-- sales region or sales team, re-allotted and already sold.
CREATE TABLE IF NOT EXISTS varno_ven.disponibilidade_venda (
  id_disponibilidade_venda numeric(10) PRIMARY KEY,
  codigo_empresa           numeric(5) NOT NULL,
  data                     oracle.date NOT NULL
);
CREATE TABLE IF NOT EXISTS varno_ven.disponibilidade_produto (
  id_disponibilidade_produto numeric(10) PRIMARY KEY,
  id_disponibilidade_venda   numeric(10) NOT NULL,
  codigo_produto             varchar(20) NOT NULL
);
CREATE TABLE IF NOT EXISTS varno_ven.disponibilidade_regiao (
  id_disponibilidade_produto numeric(10) NOT NULL,
  sequencial_regiao_venda    numeric(10) NOT NULL,
  quantidade_inicial         numeric(15,3),
  quantidade_realocada       numeric(15,3),
  vendido                    numeric(15,3)
);
CREATE TABLE IF NOT EXISTS varno_ven.disponibilidade_equipe_venda (
  id_disponibilidade_produto numeric(10) NOT NULL,
  codigo_equipe_venda        numeric(10) NOT NULL,
  quantidade_inicial         numeric(15,3),
  quantidade_realocada       numeric(15,3),
  vendido                    numeric(15,3)
);

CREATE OR REPLACE FUNCTION varno_ven_pkg_pedido.cancelar(p_sequencial_pedido double precision,
                                                         p_data timestamp,
                                                         p_sequencial_motivo double precision)
  RETURNS void
  LANGUAGE plpgsql
  AS $$
BEGIN
  UPDATE varno_ven.pedido
     SET situacao = 'C',
         data_cancelamento = p_data::oracle.date,
         sequencial_motivo_cancelamento = p_sequencial_motivo,
         usuario_cancelamento = upper(session_user)
   WHERE sequencial_pedido = p_sequencial_pedido;
  IF NOT FOUND THEN
    PERFORM raise_application_error(-20001, 'Pedido ' || p_sequencial_pedido || ' não encontrado.');
  END IF;
END $$;
COMMENT ON FUNCTION varno_ven_pkg_pedido.cancelar(double precision, timestamp, double precision)
  IS 'Returns nothing; marks the order cancelled (SITUACAO C) with the date, reason and user; ORA-20001 for an unknown order.';

CREATE OR REPLACE FUNCTION varno_ven_pkg_pedido.mover_pedido_empresa(p_sequencial_pedido_origem double precision,
                                                                     p_codigo_empresa_destino double precision)
  RETURNS void
  LANGUAGE plpgsql
  AS $$
DECLARE
  v_novo numeric;
  v_ped  varno_ven.pedido%ROWTYPE;
  v_cols text;
BEGIN
  SELECT * INTO v_ped FROM varno_ven.pedido WHERE sequencial_pedido = p_sequencial_pedido_origem FOR UPDATE;
  IF NOT FOUND THEN
    PERFORM raise_application_error(-20001, 'Pedido ' || p_sequencial_pedido_origem || ' não encontrado.');
  END IF;
  IF v_ped.situacao = 'C' OR coalesce(v_ped.fechado, 0) = 0 OR v_ped.sequencial_romaneio IS NOT NULL THEN
    PERFORM raise_application_error(-20001, 'Pedido ' || v_ped.numero_pedido || ' não pode ser movido.');
  END IF;
  IF v_ped.codigo_empresa = p_codigo_empresa_destino THEN
    PERFORM raise_application_error(-20001, 'A empresa destino é a empresa do pedido.');
  END IF;
  IF p_codigo_empresa_destino IS NULL
     OR NOT EXISTS (SELECT 1 FROM varno_fis.empresa WHERE codigo_empresa = p_codigo_empresa_destino) THEN
    PERFORM raise_application_error(-20001, 'Empresa destino ' || coalesce(p_codigo_empresa_destino::text, '') || ' não encontrada.');
  END IF;
  IF varno.permissao_empresa(p_codigo_empresa_destino) = 0 THEN
    PERFORM raise_application_error(-20001, 'Usuário sem permissão na empresa destino.');
  END IF;
  v_novo := nextval('varno_ven.sq_pedido');
  v_ped.sequencial_pedido := v_novo;
  v_ped.codigo_empresa := p_codigo_empresa_destino;
  v_ped.numero_pedido := v_novo::text;
  INSERT INTO varno_ven.pedido SELECT (v_ped).*;
  SELECT string_agg(quote_ident(column_name), ', ' ORDER BY ordinal_position) INTO v_cols
    FROM information_schema.columns
   WHERE table_schema = 'varno_ven' AND table_name = 'item_pedido'
     AND column_name NOT IN ('sequencial_item_pedido', 'sequencial_pedido');
  EXECUTE format('INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, %s) '
                 'SELECT nextval(''varno_ven.sq_item_pedido''), $1, %s FROM varno_ven.item_pedido '
                 'WHERE sequencial_pedido = $2 ORDER BY sequencial_item_pedido', v_cols, v_cols)
    USING v_novo, p_sequencial_pedido_origem::numeric;
  UPDATE varno_ven.pedido
     SET situacao = 'C', data_cancelamento = sysdate(), usuario_cancelamento = upper(session_user)
   WHERE sequencial_pedido = p_sequencial_pedido_origem;
END $$;
COMMENT ON FUNCTION varno_ven_pkg_pedido.mover_pedido_empresa(double precision, double precision)
  IS 'Returns nothing; copies a closed order without manifest (and its items) to the target company under a new key and cancels the original; ORA-20001 when the order is unknown, open, cancelled or on a manifest, or the target is its own or an unknown company.';

CREATE OR REPLACE FUNCTION varno_fin_pkg_cliente.retorna_nome_cliente(p_cliente double precision,
                                                                     p_empresa double precision)
  RETURNS varchar
  LANGUAGE sql STABLE
  AS $$
    SELECT CASE WHEN coalesce(pa.tipo_nome_cliente, 'R') = 'R' THEN c.razao_social ELSE coalesce(c.nome_fantazia, c.razao_social) END
      FROM varno_fin.cliente c
      LEFT JOIN varno_ven.parametros pa ON pa.codigo_empresa = p_empresa
     WHERE c.codigo_cliente = p_cliente $$;
COMMENT ON FUNCTION varno_fin_pkg_cliente.retorna_nome_cliente(double precision, double precision)
  IS 'Returns the customer''s name as the company shows it: the legal name when its TIPO_NOME_CLIENTE is R (or unset), else the trade name; null for an unknown customer.';

RESET ROLE;

GRANT USAGE ON SCHEMA varno_ven_pkg_pedido, varno_fin_pkg_cliente TO "VARNO_USER";
GRANT EXECUTE ON FUNCTION varno_fin_pkg_cliente.retorna_nome_cliente(double precision, double precision)
  TO "VARNO_USER";
GRANT EXECUTE ON FUNCTION varno_ven_pkg_pedido.cancelar(double precision, timestamp, double precision),
  varno_ven_pkg_pedido.mover_pedido_empresa(double precision, double precision) TO "VARNO_USER";
GRANT SELECT, INSERT, UPDATE, DELETE ON varno_ven.motivo_cancelamento, varno_ven.retorno_roteirizador_pedido,
  varno_ven.pedido_integracao, varno.log_varno, varno_ven.disponibilidade_venda,
  varno_ven.disponibilidade_produto, varno_ven.disponibilidade_regiao,
  varno_ven.disponibilidade_equipe_venda TO "VARNO_USER";
