/* The ERP tables the scheduler reads and writes, as far as it uses them. Run by isql after
   the database has been created with DEFAULT CHARACTER SET ISO8859_1 (see
   scripts/make-demo-db.sh and tests/support/firebird_db.cpp). Text columns take the
   database default ISO8859_1. */

SET SQL DIALECT 3;

/* Autonomous programs and other ERP entry points; TPPONTOENTRADA 1 = autonomous program. */
CREATE TABLE QOR_PONTOENTRADA (
    PKPONTOENTRADA    INTEGER NOT NULL,
    CDPONTOENTRADA    VARCHAR(20) NOT NULL,
    DSPONTOENTRADA    VARCHAR(100) NOT NULL,
    CODIGO_FONTE      BLOB SUB_TYPE TEXT,
    TPPONTOENTRADA    SMALLINT DEFAULT 1 NOT NULL,
    STATUS            CHAR(1) DEFAULT 'A' NOT NULL,
    SEQ_COUNT         INTEGER,
    CDEMPRESA         INTEGER,
    CDEMPRESA_FISICA  INTEGER,
    CONSTRAINT PK_QOR_PONTOENTRADA PRIMARY KEY (PKPONTOENTRADA)
);

/* Schedule rows: TIPO 0 calendar (MES/DIA/DIASEMANA/HORA/MINUTO, "*" for any),
   1 periodic (HORA/MINUTO give the interval). */
CREATE TABLE QOR_PONTOENTRADA_AGENDA (
    PKPONTOENTRADA_AGENDA INTEGER NOT NULL,
    FKPONTOENTRADA        INTEGER NOT NULL,
    TIPO                  SMALLINT DEFAULT 0 NOT NULL,
    MES                   VARCHAR(10) DEFAULT '*',
    DIA                   VARCHAR(10) DEFAULT '*',
    DIASEMANA             VARCHAR(10) DEFAULT '*',
    HORA                  VARCHAR(10) DEFAULT '*',
    MINUTO                VARCHAR(10) DEFAULT '*',
    STATUS                CHAR(1) DEFAULT 'A' NOT NULL,
    SEQ_COUNT             INTEGER,
    CDEMPRESA             INTEGER,
    CDEMPRESA_FISICA      INTEGER,
    CONSTRAINT PK_QOR_PONTOENTRADA_AGENDA PRIMARY KEY (PKPONTOENTRADA_AGENDA),
    CONSTRAINT FK_QOR_PONTOENTRADA_AGENDA FOREIGN KEY (FKPONTOENTRADA)
        REFERENCES QOR_PONTOENTRADA (PKPONTOENTRADA) ON DELETE CASCADE
);

/* ERP parameters: CDPARAMETRODAO 'CDEMPRESA_FISICA' holds the physical company's code. */
CREATE TABLE BA_PARAMETRODAO (
    CDPARAMETRODAO    VARCHAR(60) NOT NULL,
    VALOR             VARCHAR(255),
    DSPARAMETRODAO    VARCHAR(200),
    CONSTRAINT PK_BA_PARAMETRODAO PRIMARY KEY (CDPARAMETRODAO)
);

CREATE TABLE BA_EMPRESA (
    CDEMPRESA         INTEGER NOT NULL,
    RAZAOSOCIAL       VARCHAR(100),
    FANTASIA          VARCHAR(100),
    DSEMPRESA_EMAIL   VARCHAR(1000),
    CNPJ              VARCHAR(18),
    CONSTRAINT PK_BA_EMPRESA PRIMARY KEY (CDEMPRESA)
);

/* Reports: the layout blob and the scripts (TIPO 0 main, 1 sub-report) and parameters. */
CREATE TABLE QOR_RELATORIO (
    PKRELATORIO       INTEGER NOT NULL,
    CDRELATORIO       VARCHAR(60) NOT NULL,
    DSRELATORIO       VARCHAR(200),
    REPORT            BLOB SUB_TYPE BINARY,
    STATUS            CHAR(1) DEFAULT 'A' NOT NULL,
    SEQ_COUNT         INTEGER,
    CDEMPRESA         INTEGER,
    CDEMPRESA_FISICA  INTEGER,
    CONSTRAINT PK_QOR_RELATORIO PRIMARY KEY (PKRELATORIO)
);

CREATE TABLE QOR_RELATORIOREPORT (
    PKRELATORIOREPORT INTEGER NOT NULL,
    FKRELATORIO       INTEGER NOT NULL,
    CODIGO_FONTE      BLOB SUB_TYPE TEXT,
    TIPO              SMALLINT DEFAULT 0 NOT NULL,
    STATUS            CHAR(1) DEFAULT 'A',
    SEQ_COUNT         INTEGER,
    CONSTRAINT PK_QOR_RELATORIOREPORT PRIMARY KEY (PKRELATORIOREPORT),
    CONSTRAINT FK_QOR_RELATORIOREPORT FOREIGN KEY (FKRELATORIO)
        REFERENCES QOR_RELATORIO (PKRELATORIO) ON DELETE CASCADE
);

/* TIPO: tInteiro 0, tTexto 1, tData 2, tNumerico 3, tCheckBox 4, tPesquisa 5, tObjeto 6. */
CREATE TABLE QOR_RELATORIOPARAMETROS (
    PKRELATORIOPARAMETROS INTEGER NOT NULL,
    FKRELATORIO           INTEGER NOT NULL,
    CHAVE                 VARCHAR(60) NOT NULL,
    TIPO                  SMALLINT DEFAULT 1 NOT NULL,
    STATUS                CHAR(1) DEFAULT 'A' NOT NULL,
    SEQ_COUNT             INTEGER,
    CONSTRAINT PK_QOR_RELATORIOPARAMETROS PRIMARY KEY (PKRELATORIOPARAMETROS),
    CONSTRAINT FK_QOR_RELATORIOPARAMETROS FOREIGN KEY (FKRELATORIO)
        REFERENCES QOR_RELATORIO (PKRELATORIO) ON DELETE CASCADE
);

/* SMTP settings per company. SSL 0/1; PRIORIDADE the message priority ordinal. */
CREATE TABLE BA_CONFIGNOTIFICACAOEMAIL (
    PKCONFIGNOTIFICACAOEMAIL INTEGER NOT NULL,
    CDEMPRESA         INTEGER NOT NULL,
    ENDERECOSMTP      VARCHAR(200),
    USUARIO           VARCHAR(200),
    SENHA             VARCHAR(200),
    EMITENTE          VARCHAR(200),
    PORTA             INTEGER,
    SSL               SMALLINT DEFAULT 0,
    PRIORIDADE        SMALLINT DEFAULT 0,
    CONSTRAINT PK_BA_CONFIGNOTIFICACAOEMAIL PRIMARY KEY (PKCONFIGNOTIFICACAOEMAIL)
);

COMMIT;

/* The scheduler's own tables. The service creates them itself when they are missing (the same
   statements, in src/service/esquema_servico.cpp), so a site's database needs no step of its
   own; they are here for the test and demo databases. */

/* Instances of the scheduler working on this database, each with the last sign of life it gave
   (the server's time). An instance silent for longer than InstanciaInativaSegundos is taken for
   dead and its unfinished runs are recorded as interrupted. */
CREATE TABLE QOR_SERVICO_INSTANCIA (
    NOME              VARCHAR(100) NOT NULL,
    HOST              VARCHAR(100),
    PID               INTEGER,
    INICIO            TIMESTAMP,
    SINAL             TIMESTAMP,
    CONSTRAINT PK_QOR_SERVICO_INSTANCIA PRIMARY KEY (NOME)
);

CREATE SEQUENCE GEN_QOR_SERVICO_EXECUCAO;

/* One row per run of an autonomous program: the claim an instance takes before it starts the
   program, then the run's history. PREVISTO is the due time claimed (a calendar row: its clock
   hour; a periodic row: the minute); a second claim of the same row and due time is refused.
   EM_EXECUCAO holds the program's key while the run goes on: one run of a program at a time
   across every instance. A run started by hand has neither schedule row nor due time.
   RESULTADO: EXECUTANDO, SUCESSO, ERRO_COMPILACAO, ERRO_EXECUCAO, INTERROMPIDO. */
CREATE TABLE QOR_SERVICO_EXECUCAO (
    PKEXECUCAO            BIGINT NOT NULL,
    FKPONTOENTRADA        INTEGER NOT NULL,
    FKPONTOENTRADA_AGENDA INTEGER,
    CDPONTOENTRADA        VARCHAR(20),
    PREVISTO              TIMESTAMP,
    INSTANCIA             VARCHAR(100) NOT NULL,
    INICIO                TIMESTAMP NOT NULL,
    FIM                   TIMESTAMP,
    DURACAO_MS            BIGINT,
    RESULTADO             VARCHAR(20) NOT NULL,
    MENSAGEM              BLOB SUB_TYPE TEXT,
    EM_EXECUCAO           INTEGER,
    CONSTRAINT PK_QOR_SERVICO_EXECUCAO PRIMARY KEY (PKEXECUCAO),
    CONSTRAINT UK_QOR_SERVICO_EXEC_PREVISTO UNIQUE (FKPONTOENTRADA_AGENDA, PREVISTO),
    CONSTRAINT UK_QOR_SERVICO_EXEC_EMEXEC UNIQUE (EM_EXECUCAO)
);

CREATE INDEX IX_QOR_SERVICO_EXEC_INICIO ON QOR_SERVICO_EXECUCAO (INICIO);

CREATE DESCENDING INDEX IX_QOR_SERVICO_EXEC_PA ON QOR_SERVICO_EXECUCAO (FKPONTOENTRADA, INICIO);

CREATE DESCENDING INDEX IX_QOR_SERVICO_EXEC_FIM ON QOR_SERVICO_EXECUCAO (FKPONTOENTRADA_AGENDA, FIM);

COMMIT;
