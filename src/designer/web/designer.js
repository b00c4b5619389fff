// The report designer's page. It edits the layout in the stored format (docs/report-layout.md:
// lengths in millimetres, font sizes in points) and talks to the program that served it, which
// holds the report's data: the preview is the PDF our engine writes, saving stores the layout
// in the database.
'use strict';

const TOKEN = new URLSearchParams(location.search).get('token') || '';
const MM = 96 / 25.4;  // screen pixels per millimetre at 100%
const SNAP = 0.5;      // millimetres
const BAND_STRIP = 16; // pixels of the strip that names a band

const TYPE_NAMES = {
  label: 'Texto', dbText: 'Campo', memo: 'Memo', dbMemo: 'Memo de campo', calc: 'Cálculo',
  systemVariable: 'Variável do sistema', line: 'Linha', shape: 'Forma', image: 'Imagem',
  dbImage: 'Imagem de campo', barcode: 'Código de barras', dbBarcode: 'Código de barras de campo',
  subReport: 'Sub-relatório',
};
const NAME_PREFIX = {
  label: 'LB', dbText: 'DB', memo: 'MM', dbMemo: 'DBMM', calc: 'CALC', systemVariable: 'SV',
  line: 'LN', shape: 'SH', image: 'IMG', dbImage: 'DBIMG', barcode: 'BC', dbBarcode: 'DBBC',
  subReport: 'SR',
};
const DATA_TYPES = new Set(['dbText', 'dbMemo', 'calc', 'dbImage', 'dbBarcode']);
const TEXT_TYPES = new Set(['label', 'dbText', 'memo', 'dbMemo', 'calc', 'systemVariable']);
const FONTS = ['Arial', 'Times New Roman', 'Courier New'];
const VARIABLES = {
  date: 'Data', time: 'Hora', dateTime: 'Data e hora', pageNumber: 'Número da página',
  pageCount: 'Total de páginas', pageSetDesc: 'Página X de Y', pageNoDesc: 'Página X',
};
const CALCS = { sum: 'Soma', count: 'Contagem', min: 'Mínimo', max: 'Máximo', average: 'Média' };

const state = {
  report: null,     // what /api/relatorio answered
  doc: null,        // the layout being edited
  section: null,    // null: the main section; otherwise the name of a sub-report component
  selected: [],     // names of the selected components
  band: null,       // key of the selected band ("detail", "groupFooter:0"...)
  undo: [],
  redo: [],
  zoom: 1,
  closed: false,
};

// ---- talking to the program ----------------------------------------------------------

async function call(method, path, body) {
  const options = { method, headers: { 'X-Quorvane-Token': TOKEN } };
  if (body !== undefined) {
    options.headers['Content-Type'] = 'application/json';
    options.body = JSON.stringify(body);
  }
  const res = await fetch(path, options);
  if (!res.ok) {
    let message = res.status + ' ' + res.statusText;
    try { message = (await res.json()).erro || message; } catch (e) { /* not JSON */ }
    throw new Error(message);
  }
  return res;
}

function status(text, error) {
  const s = document.getElementById('status');
  s.textContent = text;
  s.classList.toggle('erro', !!error);
}

// ---- the model -----------------------------------------------------------------------

function scale() { return state.zoom * MM; }
function num(v, d) { return typeof v === 'number' ? v : d; }
function round(v) { return Math.round(v * 1000) / 1000; }
function snap(v) { return Math.round(v / SNAP) * SNAP; }

function page() {
  const p = state.doc.page || {};
  const m = p.margins || {};
  const w = num(p.width, 210), h = num(p.height, 297);
  const landscape = p.orientation === 'landscape';
  const r = {
    width: landscape ? h : w, height: landscape ? w : h,
    top: num(m.top, 6.35), bottom: num(m.bottom, 6.35), left: num(m.left, 6.35), right: num(m.right, 6.35),
  };
  r.printable = r.width - r.left - r.right;
  return r;
}

function* sectionComponents(section) {
  for (const b of bandsOf(section)) {
    for (const c of b.band.components || []) {
      yield c;
      if (c.subReport) yield* sectionComponents(c.subReport);
    }
  }
}

function findComponent(name, section = state.doc.main) {
  for (const c of sectionComponents(section)) if (c.name === name) return c;
  return null;
}

function currentSection() {
  if (state.section) {
    const c = findComponent(state.section);
    if (c && c.subReport) return c.subReport;
    state.section = null;
  }
  return state.doc.main;
}

// The bands of a section in printing order, each with its key and the name shown.
function bandsOf(s) {
  const list = [];
  const groups = s.groups || [];
  if (s.title) list.push({ key: 'title', label: 'Título', band: s.title });
  if (s.pageHeader) list.push({ key: 'pageHeader', label: 'Cabeçalho de página', band: s.pageHeader });
  groups.forEach((g, i) => list.push({ key: 'groupHeader:' + i, label: 'Cabeçalho do grupo ' + g.name + ' (' + g.field + ')', band: g.header, group: g }));
  list.push({ key: 'detail', label: 'Detalhe', band: s.detail });
  for (let i = groups.length - 1; i >= 0; --i)
    list.push({ key: 'groupFooter:' + i, label: 'Rodapé do grupo ' + groups[i].name, band: groups[i].footer, group: groups[i] });
  if (s.pageFooter) list.push({ key: 'pageFooter', label: 'Rodapé de página', band: s.pageFooter });
  if (s.summary) list.push({ key: 'summary', label: 'Sumário', band: s.summary });
  return list;
}

function bandEntry(key) { return bandsOf(currentSection()).find(b => b.key === key) || null; }

function bandOfComponent(name) {
  for (const b of bandsOf(currentSection()))
    if ((b.band.components || []).some(c => c.name === name)) return b;
  return null;
}

function selectedComponents() {
  return state.selected.map(n => findComponent(n)).filter(c => c);
}

function pipelineOf(c) {
  return (c && c.pipeline) || currentSection().pipeline || 'Principal';
}

function fieldsOf(pipeline) {
  const p = state.report.pipelines.find(x => x.nome.toUpperCase() === String(pipeline).toUpperCase());
  return p ? p.campos : [];
}

function uniqueName(prefix) {
  for (let i = 1; ; ++i) if (!findComponent(prefix + i)) return prefix + i;
}

// ---- undo and redo -------------------------------------------------------------------

function change(apply) {
  state.undo.push(JSON.stringify(state.doc));
  if (state.undo.length > 200) state.undo.shift();
  state.redo = [];
  apply();
  render();
}

function undo() {
  if (!state.undo.length) return;
  state.redo.push(JSON.stringify(state.doc));
  state.doc = JSON.parse(state.undo.pop());
  render();
}

function redo() {
  if (!state.redo.length) return;
  state.undo.push(JSON.stringify(state.doc));
  state.doc = JSON.parse(state.redo.pop());
  render();
}

// ---- drawing -------------------------------------------------------------------------

function componentText(c) {
  switch (c.type) {
    case 'label': case 'memo': return c.text || '';
    case 'dbText': case 'dbMemo': return '[' + (c.field || '?') + ']';
    case 'calc': return (CALCS[c.calcType || 'sum'] || '') + '(' + (c.field || '?') + ')';
    case 'systemVariable': return VARIABLES[c.variable || 'date'] || '';
    case 'image': return 'Imagem' + (c.imageFile ? ': ' + c.imageFile : '');
    case 'dbImage': return 'Imagem [' + (c.field || '?') + ']';
    case 'barcode': return '▌▌▌ ' + (c.text || '');
    case 'dbBarcode': return '▌▌▌ [' + (c.field || '?') + ']';
    case 'subReport': return 'Sub-relatório ' + c.name + ': ' + ((c.subReport && c.subReport.pipeline) || '?');
    default: return '';
  }
}

function drawComponent(c, holder) {
  const k = scale();
  const el = document.createElement('div');
  el.className = 'comp ' + c.type;
  if (c.type === 'image' || c.type === 'dbImage') el.classList.add('imagem');
  if (c.visible === false) el.classList.add('oculto');
  if (state.selected.includes(c.name)) el.classList.add('selecionado');
  el.dataset.name = c.name;
  el.dataset.type = c.type;
  el.title = c.name + ' (' + TYPE_NAMES[c.type] + ')';
  const width = c.parentWidth ? page().printable : num(c.width, 20);
  place(el, c.parentWidth ? 0 : num(c.left, 0), num(c.top, 0), width, num(c.height, 5));
  const f = c.font || {};
  if (TEXT_TYPES.has(c.type) || c.type === 'barcode' || c.type === 'dbBarcode') {
    el.style.fontFamily = '"' + (f.name || 'Arial') + '", "Liberation Sans", sans-serif';
    el.style.fontSize = (num(f.size, 10) * state.zoom * 96 / 72) + 'px';
    el.style.fontWeight = f.bold ? 'bold' : 'normal';
    el.style.fontStyle = f.italic ? 'italic' : 'normal';
    el.style.textDecoration = (f.underline ? 'underline ' : '') + (f.strikeout ? 'line-through' : '');
    el.style.color = f.color || '#000000';
    el.style.textAlign = { left: 'left', center: 'center', right: 'right', justify: 'justify' }[c.alignment || 'left'];
    if (c.transparent === false) el.style.backgroundColor = c.backColor || '#ffffff';
    if (c.type === 'memo' || c.type === 'dbMemo' || c.wordWrap) el.style.whiteSpace = 'pre-wrap';
  }
  if (c.type === 'line') {
    const line = document.createElement('div');
    line.className = 'linha';
    const t = Math.max(1, num(c.penWidth, 0.75) * state.zoom * 96 / 72) + 'px';
    const pos = c.linePosition || 'top';
    Object.assign(line.style, pos === 'top' ? { left: 0, right: 0, top: 0, height: t }
      : pos === 'bottom' ? { left: 0, right: 0, bottom: 0, height: t }
        : pos === 'left' ? { top: 0, bottom: 0, left: 0, width: t } : { top: 0, bottom: 0, right: 0, width: t });
    line.style.background = c.penColor || '#000000';
    el.appendChild(line);
  } else if (c.type === 'shape') {
    el.style.border = Math.max(1, num(c.penWidth, 0.75) * state.zoom * 96 / 72) + 'px ' +
      ({ solid: 'solid', dash: 'dashed', dot: 'dotted' }[c.penStyle || 'solid']) + ' ' + (c.penColor || '#000000');
    if (c.shapeType === 'ellipse') el.style.borderRadius = '50%';
    if (c.shapeType === 'roundRect') el.style.borderRadius = (3 * scale()) + 'px';
    if (c.filled) el.style.backgroundColor = c.fillColor || '#ffffff';
  } else if (c.type === 'image' && c.imageData) {
    const img = document.createElement('img');
    const kind = c.imageData.startsWith('iVBOR') ? 'png' : c.imageData.startsWith('/9j/') ? 'jpeg' : 'bmp';
    img.src = 'data:image/' + kind + ';base64,' + c.imageData;
    img.style.width = '100%';
    img.style.height = '100%';
    img.style.objectFit = c.stretchImage === false ? 'none' : c.keepAspect === false ? 'fill' : 'contain';
    img.draggable = false;
    el.appendChild(img);
  } else {
    el.appendChild(document.createTextNode(componentText(c)));
  }
  if (state.selected.length === 1 && state.selected[0] === c.name) {
    for (const h of ['e', 's', 'se']) {
      const a = document.createElement('div');
      a.className = 'alca ' + h;
      a.dataset.handle = h;
      el.appendChild(a);
    }
  }
  holder.appendChild(el);
}

function place(el, left, top, width, height) {
  const k = scale();
  el.style.left = (left * k) + 'px';
  el.style.top = (top * k) + 'px';
  el.style.width = Math.max(2, width * k) + 'px';
  el.style.height = Math.max(2, height * k) + 'px';
}

function render() {
  const k = scale();
  const p = page();
  const sheet = document.getElementById('pagina');
  sheet.innerHTML = '';
  sheet.style.width = (p.width * k) + 'px';
  let y = p.top * k;
  for (const b of bandsOf(currentSection())) {
    const strip = document.createElement('div');
    strip.className = 'banda-titulo' + (state.band === b.key ? ' selecionada' : '');
    strip.style.top = y + 'px';
    strip.textContent = b.label + (b.band.visible === false ? ' (oculta)' : '');
    strip.dataset.band = b.key;
    sheet.appendChild(strip);
    y += BAND_STRIP;
    const area = document.createElement('div');
    area.className = 'banda' + (state.band === b.key ? ' selecionada' : '');
    area.dataset.band = b.key;
    area.style.top = y + 'px';
    area.style.left = (p.left * k) + 'px';
    area.style.width = (p.printable * k) + 'px';
    area.style.height = Math.max(2, num(b.band.height, 0) * k) + 'px';
    for (const c of b.band.components || []) drawComponent(c, area);
    const grip = document.createElement('div');
    grip.className = 'banda-alca';
    grip.dataset.bandResize = b.key;
    grip.style.bottom = '-3px';
    area.appendChild(grip);
    sheet.appendChild(area);
    y += Math.max(2, num(b.band.height, 0) * k);
  }
  sheet.style.height = (Math.max(y + p.bottom * k, 100)) + 'px';
  renderSections();
  renderProperties();
  drawRulers();
  document.getElementById('btn-undo').disabled = !state.undo.length;
  document.getElementById('btn-redo').disabled = !state.redo.length;
}

function renderSections() {
  const nav = document.getElementById('secoes');
  nav.innerHTML = '';
  const add = (label, name) => {
    const b = document.createElement('button');
    b.textContent = label;
    b.dataset.section = name || '';
    if ((state.section || '') === (name || '')) b.classList.add('ativa');
    b.onclick = () => { state.section = name; state.selected = []; state.band = null; render(); };
    nav.appendChild(b);
  };
  add('Relatório principal', null);
  for (const c of sectionComponents(state.doc.main))
    if (c.type === 'subReport') add('Sub-relatório ' + c.name, c.name);
}

// Rulers in millimetres: across from the paper's left edge, down from the top of each band.
function drawRulers() {
  const k = scale();
  const scroller = document.getElementById('rolagem');
  const h = document.getElementById('regua-h');
  const v = document.getElementById('regua-v');
  h.width = h.clientWidth; h.height = 24;
  v.width = 24; v.height = v.clientHeight;
  const gh = h.getContext('2d');
  gh.clearRect(0, 0, h.width, h.height);
  gh.font = '9px sans-serif';
  gh.fillStyle = '#333';
  const x0 = -scroller.scrollLeft;
  const p = page();
  for (let mm = 0; mm <= p.width; ++mm) {
    const x = x0 + mm * k + 0.5;
    if (x < 0 || x > h.width) continue;
    const len = mm % 10 === 0 ? 12 : mm % 5 === 0 ? 8 : 4;
    gh.fillRect(x, 24 - len, 1, len);
    if (mm % 10 === 0 && (k >= 3 || mm % 20 === 0)) gh.fillText(String(mm / 10), x + 2, 10);
  }
  const gv = v.getContext('2d');
  gv.clearRect(0, 0, v.width, v.height);
  gv.font = '9px sans-serif';
  gv.fillStyle = '#333';
  for (const area of document.querySelectorAll('#pagina .banda')) {
    const top = area.offsetTop - scroller.scrollTop;
    const height = area.offsetHeight;
    gv.fillStyle = '#c9d6ea';
    gv.fillRect(0, top, 24, height);
    gv.fillStyle = '#333';
    for (let mm = 0; mm * k <= height; ++mm) {
      const y = top + mm * k + 0.5;
      if (y < 0 || y > v.height) continue;
      const len = mm % 10 === 0 ? 12 : mm % 5 === 0 ? 8 : 4;
      gv.fillRect(24 - len, y, len, 1);
      if (mm % 10 === 0 && mm > 0) gv.fillText(String(mm / 10), 1, y + 9);
    }
  }
}

// ---- properties ----------------------------------------------------------------------

function field(panel, label, id, input) {
  const l = document.createElement('label');
  l.appendChild(document.createTextNode(label));
  input.id = 'prop-' + id;
  l.appendChild(input);
  if (input.type === 'checkbox') l.classList.add('check');
  panel.appendChild(l);
  return input;
}

function textInput(value, onChange, multiline) {
  const i = document.createElement(multiline ? 'textarea' : 'input');
  if (!multiline) i.type = 'text';
  i.value = value == null ? '' : value;
  i.addEventListener('change', () => onChange(i.value));
  return i;
}

function numberInput(value, onChange) {
  const i = document.createElement('input');
  i.type = 'number';
  i.step = '0.1';
  i.value = String(round(value));
  i.addEventListener('change', () => {
    const n = parseFloat(String(i.value).replace(',', '.'));
    if (Number.isFinite(n)) onChange(round(n));
  });
  return i;
}

function checkInput(value, onChange) {
  const i = document.createElement('input');
  i.type = 'checkbox';
  i.checked = !!value;
  i.addEventListener('change', () => onChange(i.checked));
  return i;
}

function selectInput(options, value, onChange) {
  const s = document.createElement('select');
  for (const [v, label] of options) {
    const o = document.createElement('option');
    o.value = v;
    o.textContent = label;
    s.appendChild(o);
  }
  if (value != null && !options.some(([v]) => v === value)) {
    const o = document.createElement('option');
    o.value = value;
    o.textContent = value + ' (não existe)';
    s.appendChild(o);
  }
  s.value = value == null ? '' : value;
  s.addEventListener('change', () => onChange(s.value));
  return s;
}

function colorInput(value, onChange) {
  const i = document.createElement('input');
  i.type = 'color';
  i.value = value || '#000000';
  i.addEventListener('change', () => onChange(i.value));
  return i;
}

function setter(obj, key, remove) {
  return v => change(() => {
    if (remove !== undefined && v === remove) delete obj[key];
    else obj[key] = v;
  });
}

function heading(panel, text) {
  const h = document.createElement('h3');
  h.textContent = text;
  panel.appendChild(h);
}

function renderProperties() {
  const panel = document.getElementById('propriedades');
  panel.innerHTML = '';
  const comps = selectedComponents();
  if (comps.length === 1) componentProperties(panel, comps[0]);
  else if (comps.length > 1) {
    heading(panel, comps.length + ' componentes selecionados');
    panel.appendChild(document.createTextNode('Use os botões de alinhamento: o primeiro selecionado é a referência.'));
  } else if (state.band) bandProperties(panel, bandEntry(state.band));
  else layoutProperties(panel);
}

function componentProperties(panel, c) {
  heading(panel, TYPE_NAMES[c.type] + ' ' + c.name);
  field(panel, 'Nome', 'name', textInput(c.name, v => {
    v = v.trim();
    if (!v || (v !== c.name && findComponent(v))) { status('Já existe um componente chamado ' + v + '.', true); render(); return; }
    change(() => {
      for (const o of sectionComponents(state.doc.main)) if (o.shiftRelativeTo === c.name) o.shiftRelativeTo = v;
      if (state.section === c.name) state.section = v;
      c.name = v;
      state.selected = [v];
    });
  }));
  field(panel, 'Esquerda (mm)', 'left', numberInput(num(c.left, 0), setter(c, 'left')));
  field(panel, 'Topo (mm)', 'top', numberInput(num(c.top, 0), setter(c, 'top')));
  field(panel, 'Largura (mm)', 'width', numberInput(num(c.width, 20), setter(c, 'width')));
  field(panel, 'Altura (mm)', 'height', numberInput(num(c.height, 5), setter(c, 'height')));
  field(panel, 'Visível', 'visible', checkInput(c.visible !== false, setter(c, 'visible', true)));
  if (['label', 'memo', 'barcode'].includes(c.type))
    field(panel, c.type === 'barcode' ? 'Dados' : 'Texto', 'text', textInput(c.text, setter(c, 'text', ''), c.type === 'memo'));
  if (DATA_TYPES.has(c.type)) {
    const pipes = state.report.pipelines.map(p => [p.nome, p.nome]);
    field(panel, 'Pipeline', 'pipeline', selectInput([['', '(da seção: ' + (currentSection().pipeline || '') + ')'], ...pipes],
      c.pipeline || '', setter(c, 'pipeline', '')));
    const fields = fieldsOf(pipelineOf(c)).map(f => [f.nome, f.nome + ' (' + f.tipo + ')']);
    field(panel, 'Campo', 'field', selectInput([['', '(escolha)'], ...fields], c.field || '', setter(c, 'field', '')));
  }
  if (c.type === 'calc') {
    field(panel, 'Cálculo', 'calcType', selectInput(Object.entries(CALCS), c.calcType || 'sum', setter(c, 'calcType')));
    field(panel, 'Reinicia', 'resetScope', selectInput([['report', 'Nunca'], ['page', 'A cada página'], ['group', 'A cada grupo']],
      c.resetScope || 'report', setter(c, 'resetScope')));
    const groups = (currentSection().groups || []).map(g => [g.name, g.name]);
    field(panel, 'Grupo', 'resetGroup', selectInput([['', '(nenhum)'], ...groups], c.resetGroup || '', setter(c, 'resetGroup', '')));
  }
  if (c.type === 'systemVariable')
    field(panel, 'Variável', 'variable', selectInput(Object.entries(VARIABLES), c.variable || 'date', setter(c, 'variable')));
  if (['dbText', 'calc', 'systemVariable'].includes(c.type)) {
    field(panel, 'Formato', 'displayFormat', textInput(c.displayFormat, setter(c, 'displayFormat', '')));
    if (c.type !== 'systemVariable')
      field(panel, 'Branco se zero', 'blankWhenZero', checkInput(c.blankWhenZero, setter(c, 'blankWhenZero', false)));
  }
  if (c.type === 'dbText') field(panel, 'Quebra de linha', 'wordWrap', checkInput(c.wordWrap, setter(c, 'wordWrap', false)));
  if (TEXT_TYPES.has(c.type) || c.type === 'barcode' || c.type === 'dbBarcode') {
    const font = () => { if (!c.font) c.font = { name: 'Arial', size: 10 }; return c.font; };
    const f = c.font || {};
    const fontSet = key => v => change(() => { font()[key] = v; });
    field(panel, 'Fonte', 'font-name', selectInput(FONTS.map(n => [n, n]), f.name || 'Arial', fontSet('name')));
    field(panel, 'Tamanho (pt)', 'font-size', numberInput(num(f.size, 10), fontSet('size')));
    field(panel, 'Negrito', 'font-bold', checkInput(f.bold, fontSet('bold')));
    field(panel, 'Itálico', 'font-italic', checkInput(f.italic, fontSet('italic')));
    field(panel, 'Sublinhado', 'font-underline', checkInput(f.underline, fontSet('underline')));
    field(panel, 'Cor', 'font-color', colorInput(f.color, fontSet('color')));
  }
  if (TEXT_TYPES.has(c.type)) {
    field(panel, 'Alinhamento', 'alignment', selectInput([['left', 'Esquerda'], ['center', 'Centro'], ['right', 'Direita'], ['justify', 'Justificado']],
      c.alignment || 'left', setter(c, 'alignment', 'left')));
    field(panel, 'Transparente', 'transparent', checkInput(c.transparent !== false, setter(c, 'transparent', true)));
    if (c.transparent === false) field(panel, 'Cor de fundo', 'backColor', colorInput(c.backColor || '#ffffff', setter(c, 'backColor')));
  }
  if (c.type === 'line')
    field(panel, 'Posição', 'linePosition', selectInput([['top', 'Topo'], ['bottom', 'Base'], ['left', 'Esquerda'], ['right', 'Direita']],
      c.linePosition || 'top', setter(c, 'linePosition')));
  if (c.type === 'shape') {
    field(panel, 'Forma', 'shapeType', selectInput([['rectangle', 'Retângulo'], ['roundRect', 'Retângulo arredondado'], ['ellipse', 'Elipse']],
      c.shapeType || 'rectangle', setter(c, 'shapeType')));
    field(panel, 'Preenchida', 'filled', checkInput(c.filled, setter(c, 'filled', false)));
    field(panel, 'Cor do preenchimento', 'fillColor', colorInput(c.fillColor || '#ffffff', setter(c, 'fillColor')));
  }
  if (c.type === 'line' || c.type === 'shape') {
    field(panel, 'Espessura (pt)', 'penWidth', numberInput(num(c.penWidth, 0.75), setter(c, 'penWidth')));
    field(panel, 'Cor da linha', 'penColor', colorInput(c.penColor, setter(c, 'penColor')));
    field(panel, 'Traço', 'penStyle', selectInput([['solid', 'Contínuo'], ['dash', 'Tracejado'], ['dot', 'Pontilhado']],
      c.penStyle || 'solid', setter(c, 'penStyle', 'solid')));
    field(panel, 'Estica com a banda', 'stretchWithParent', checkInput(c.stretchWithParent, setter(c, 'stretchWithParent', false)));
  }
  if (c.type === 'image') {
    field(panel, 'Arquivo no servidor', 'imageFile', textInput(c.imageFile, setter(c, 'imageFile', '')));
    const upload = document.createElement('input');
    upload.type = 'file';
    upload.accept = 'image/png,image/jpeg,image/bmp';
    upload.addEventListener('change', () => {
      const f = upload.files[0];
      if (!f) return;
      const reader = new FileReader();
      reader.onload = () => change(() => { c.imageData = String(reader.result).split(',')[1]; delete c.imageFile; });
      reader.readAsDataURL(f);
    });
    field(panel, 'Embutir no leiaute', 'imageData', upload);
    if (c.imageData) {
      const drop = document.createElement('button');
      drop.textContent = 'Remover a imagem embutida';
      drop.addEventListener('click', () => change(() => { delete c.imageData; }));
      field(panel, '', 'imageDataRemove', drop);
    }
  }
  if (c.type === 'image' || c.type === 'dbImage') {
    field(panel, 'Ajustar à caixa', 'stretchImage', checkInput(c.stretchImage !== false, setter(c, 'stretchImage', true)));
    field(panel, 'Manter proporção', 'keepAspect', checkInput(c.keepAspect !== false, setter(c, 'keepAspect', true)));
    field(panel, 'Centralizar', 'centerImage', checkInput(c.centerImage !== false, setter(c, 'centerImage', true)));
  }
  if (c.type === 'barcode' || c.type === 'dbBarcode') {
    field(panel, 'Tipo de código', 'barcodeType', selectInput([['code128', 'Code 128'], ['interleaved2of5', '2 de 5 intercalado'], ['ean13', 'EAN-13'], ['qrCode', 'QR Code']],
      c.barcodeType || 'code128', setter(c, 'barcodeType')));
    field(panel, 'Mostrar texto', 'showText', checkInput(c.showText, setter(c, 'showText', false)));
  }
  if (c.type === 'subReport') {
    const pipes = state.report.pipelines.filter(p => !p.principal).map(p => [p.nome, p.nome]);
    field(panel, 'Pipeline', 'subPipeline', selectInput(pipes, c.subReport.pipeline, v => change(() => { c.subReport.pipeline = v; })));
    field(panel, 'Largura da página', 'parentWidth', checkInput(c.parentWidth, setter(c, 'parentWidth', false)));
  }
  const band = bandOfComponent(c.name);
  const others = band ? (band.band.components || []).filter(o => o.name !== c.name).map(o => [o.name, o.name]) : [];
  field(panel, 'Desloca com', 'shiftRelativeTo', selectInput([['', '(nenhum)'], ...others], c.shiftRelativeTo || '', setter(c, 'shiftRelativeTo', '')));
  field(panel, 'Acompanha a base', 'shiftWithParent', checkInput(c.shiftWithParent, setter(c, 'shiftWithParent', false)));
}

function bandProperties(panel, b) {
  if (!b) { layoutProperties(panel); return; }
  heading(panel, 'Banda: ' + b.label);
  field(panel, 'Altura (mm)', 'band-height', numberInput(num(b.band.height, 0), setter(b.band, 'height')));
  field(panel, 'Visível', 'band-visible', checkInput(b.band.visible !== false, setter(b.band, 'visible', true)));
  if (b.key === 'title' || b.key === 'summary')
    field(panel, 'Nova página', 'band-newPage', checkInput(b.band.newPage, setter(b.band, 'newPage', false)));
  if (b.group) {
    const g = b.group;
    heading(panel, 'Grupo ' + g.name);
    field(panel, 'Nome', 'group-name', textInput(g.name, v => change(() => {
      for (const o of sectionComponents(currentSection())) if (o.resetGroup === g.name) o.resetGroup = v;
      g.name = v;
    })));
    const fields = fieldsOf(currentSection().pipeline).map(f => [f.nome, f.nome]);
    field(panel, 'Campo', 'group-field', selectInput(fields, g.field, setter(g, 'field')));
    field(panel, 'Nova página', 'group-newPage', checkInput(g.newPage, setter(g, 'newPage', false)));
    field(panel, 'Repete o cabeçalho', 'group-reprintHeader', checkInput(g.reprintHeader, setter(g, 'reprintHeader', false)));
    field(panel, 'Reinicia a numeração', 'group-resetPageNumber', checkInput(g.resetPageNumber, setter(g, 'resetPageNumber', false)));
  }
}

function layoutProperties(panel) {
  const d = state.doc;
  const s = currentSection();
  if (state.section) {
    heading(panel, 'Sub-relatório ' + state.section);
    const pipes = state.report.pipelines.filter(p => !p.principal).map(p => [p.nome, p.nome]);
    field(panel, 'Pipeline', 'section-pipeline', selectInput(pipes, s.pipeline, setter(s, 'pipeline')));
    return;
  }
  heading(panel, 'Relatório');
  field(panel, 'Nome', 'layout-name', textInput(d.name, setter(d, 'name', '')));
  const pageOf = () => { if (!d.page) d.page = {}; return d.page; };
  const marginsOf = () => { const p = pageOf(); if (!p.margins) p.margins = {}; return p.margins; };
  const p = d.page || {};
  const m = p.margins || {};
  field(panel, 'Orientação', 'orientation', selectInput([['portrait', 'Retrato'], ['landscape', 'Paisagem']],
    p.orientation || 'portrait', v => change(() => { pageOf().orientation = v; })));
  field(panel, 'Papel: largura (mm)', 'paper-width', numberInput(num(p.width, 210), v => change(() => { pageOf().width = v; })));
  field(panel, 'Papel: altura (mm)', 'paper-height', numberInput(num(p.height, 297), v => change(() => { pageOf().height = v; })));
  for (const [key, label] of [['top', 'Margem superior'], ['bottom', 'Margem inferior'], ['left', 'Margem esquerda'], ['right', 'Margem direita']])
    field(panel, label + ' (mm)', 'margin-' + key, numberInput(num(m[key], 6.35), v => change(() => { marginsOf()[key] = v; })));
}

// ---- editing -------------------------------------------------------------------------

function newComponent(type) {
  const c = { type, name: uniqueName(NAME_PREFIX[type]), left: 0, top: 0, width: 30, height: 5 };
  const fields = fieldsOf(currentSection().pipeline);
  if (type === 'label') c.text = 'Texto';
  if (type === 'memo') { c.text = 'Texto'; c.height = 10; }
  if (DATA_TYPES.has(type) && fields.length) c.field = fields[0].nome;
  if (type === 'calc') {
    const numeric = fields.find(f => f.tipo === 'numero');
    if (numeric) c.field = numeric.nome;
    c.calcType = 'sum';
    c.resetScope = 'report';
    c.alignment = 'right';
  }
  if (type === 'systemVariable') c.variable = 'date';
  if (TEXT_TYPES.has(type)) c.font = { name: 'Arial', size: 10 };
  if (type === 'line') { c.linePosition = 'top'; c.height = 1; c.width = page().printable; }
  if (type === 'shape') { c.shapeType = 'rectangle'; c.height = 10; }
  if (type === 'image' || type === 'dbImage') { c.width = 20; c.height = 20; }
  if (type === 'barcode') { c.text = '123456'; c.barcodeType = 'code128'; c.height = 10; }
  if (type === 'dbBarcode') { c.barcodeType = 'code128'; c.height = 10; }
  if (type === 'subReport') {
    const subs = state.report.pipelines.filter(p => !p.principal);
    c.parentWidth = true;
    c.width = page().printable;
    c.subReport = { pipeline: subs.length ? subs[0].nome : '', detail: { height: 5, components: [] } };
  }
  return c;
}

function addComponent() {
  const type = document.getElementById('add-type').value;
  let key = state.band;
  if (!key && state.selected.length) { const b = bandOfComponent(state.selected[0]); if (b) key = b.key; }
  const b = bandEntry(key || 'detail');
  if (!b) return;
  const c = newComponent(type);
  change(() => {
    if (!b.band.components) b.band.components = [];
    b.band.components.push(c);
    if (num(b.band.height, 0) < c.height) b.band.height = c.height;
    state.selected = [c.name];
    state.band = null;
  });
  status(TYPE_NAMES[type] + ' ' + c.name + ' adicionado à banda ' + b.label + '.');
}

function addBand() {
  const key = document.getElementById('add-band').value;
  const s = currentSection();
  if (s[key]) { status('A banda já existe.', true); return; }
  if (state.section && (key === 'pageHeader' || key === 'pageFooter')) {
    status('Cabeçalho e rodapé de página ficam no relatório principal.', true);
    return;
  }
  change(() => { s[key] = { height: 10, components: [] }; state.band = key; state.selected = []; });
}

function addGroup() {
  const s = currentSection();
  const fields = fieldsOf(s.pipeline);
  let n = 1;
  while ((s.groups || []).some(g => g.name === 'GRUPO' + n)) ++n;
  const g = { name: 'GRUPO' + n, field: fields.length ? fields[0].nome : '', header: { height: 6, components: [] }, footer: { height: 6, components: [] } };
  change(() => {
    if (!s.groups) s.groups = [];
    s.groups.push(g);
    state.band = 'groupHeader:' + (s.groups.length - 1);
    state.selected = [];
  });
  status('Grupo ' + g.name + ' adicionado: escolha o campo nas propriedades.');
}

function removeSelected() {
  const comps = state.selected.slice();
  if (comps.length) {
    change(() => {
      for (const b of bandsOf(currentSection()))
        if (b.band.components) b.band.components = b.band.components.filter(c => !comps.includes(c.name));
      for (const o of sectionComponents(state.doc.main))
        if (comps.includes(o.shiftRelativeTo)) delete o.shiftRelativeTo;
      state.selected = [];
    });
    return;
  }
  const b = state.band && bandEntry(state.band);
  if (!b) return;
  const s = currentSection();
  if (b.key === 'detail') { status('A banda de detalhe não pode ser excluída.', true); return; }
  change(() => {
    if (b.group) s.groups.splice(s.groups.indexOf(b.group), 1);
    else delete s[b.key];
    if (s.groups && !s.groups.length) delete s.groups;
    state.band = null;
  });
}

function align(how) {
  const comps = selectedComponents();
  if (comps.length < 2) { status('Selecione dois ou mais componentes (Shift+clique).', true); return; }
  const ref = comps[0];
  change(() => {
    for (const c of comps.slice(1)) {
      if (how === 'left') c.left = ref.left;
      if (how === 'right') c.left = round(ref.left + ref.width - c.width);
      if (how === 'hcenter') c.left = round(ref.left + ref.width / 2 - c.width / 2);
      if (how === 'top') c.top = ref.top;
      if (how === 'bottom') c.top = round(ref.top + ref.height - c.height);
      if (how === 'width') c.width = ref.width;
    }
  });
}

// ---- mouse ---------------------------------------------------------------------------

let drag = null;

function onMouseDown(e) {
  if (e.button !== 0) return;
  const grip = e.target.closest('[data-band-resize]');
  const handle = e.target.closest('.alca');
  const compEl = e.target.closest('.comp');
  const bandEl = e.target.closest('[data-band]');
  if (grip) {
    const b = bandEntry(grip.dataset.bandResize);
    drag = { kind: 'band', band: b.band, x: e.clientX, y: e.clientY, height: num(b.band.height, 0), el: grip.parentElement };
    e.preventDefault();
    return;
  }
  if (compEl) {
    const name = compEl.dataset.name;
    if (e.shiftKey) {
      state.selected = state.selected.includes(name) ? state.selected.filter(n => n !== name) : [...state.selected, name];
    } else if (!state.selected.includes(name)) {
      state.selected = [name];
    }
    state.band = null;
    render();
    const comps = selectedComponents();
    drag = {
      kind: handle ? 'resize:' + handle.dataset.handle : 'move',
      x: e.clientX, y: e.clientY, moved: false,
      start: comps.map(c => ({ c, left: num(c.left, 0), top: num(c.top, 0), width: num(c.width, 20), height: num(c.height, 5) })),
    };
    e.preventDefault();
    return;
  }
  if (bandEl) {
    state.band = bandEl.dataset.band;
    state.selected = [];
    render();
    return;
  }
  if (e.target.closest('#pagina') || e.target.id === 'rolagem') {
    state.band = null;
    state.selected = [];
    render();
  }
}

function onMouseMove(e) {
  if (!drag) return;
  const k = scale();
  const dx = (e.clientX - drag.x) / k, dy = (e.clientY - drag.y) / k;
  if (Math.abs(e.clientX - drag.x) + Math.abs(e.clientY - drag.y) > 2) drag.moved = true;
  if (drag.kind === 'band') {
    drag.value = Math.max(0, snap(drag.height + dy));
    drag.el.style.height = Math.max(2, drag.value * k) + 'px';
    return;
  }
  for (const s of drag.start) {
    const el = document.querySelector('.comp[data-name="' + CSS.escape(s.c.name) + '"]');
    if (!el) continue;
    let { left, top, width, height } = s;
    if (drag.kind === 'move') { left = Math.max(0, snap(left + dx)); top = Math.max(0, snap(top + dy)); }
    const handle = drag.kind.startsWith('resize:') ? drag.kind.slice(7) : '';
    if (handle.includes('e')) width = Math.max(SNAP, snap(width + dx));
    if (handle.includes('s')) height = Math.max(SNAP, snap(height + dy));
    s.next = { left, top, width, height };
    place(el, s.c.parentWidth ? 0 : left, top, s.c.parentWidth ? page().printable : width, height);
  }
}

function onMouseUp(e) {
  if (!drag) return;
  const d = drag;
  drag = null;
  if (d.kind === 'band') {
    if (d.value !== undefined && d.value !== d.height) change(() => { d.band.height = d.value; });
    return;
  }
  if (!d.moved || !d.start.some(s => s.next)) return;
  // A single component dropped on another band of the section moves into it.
  let target = null;
  if (d.kind === 'move' && d.start.length === 1) {
    const el = document.elementsFromPoint(e.clientX, e.clientY).find(x => x.classList && x.classList.contains('banda'));
    const from = bandOfComponent(d.start[0].c.name);
    if (el && from && el.dataset.band !== from.key) target = { from, to: bandEntry(el.dataset.band), el };
  }
  change(() => {
    for (const s of d.start) {
      if (!s.next) continue;
      Object.assign(s.c, { left: round(s.next.left), top: round(s.next.top), width: round(s.next.width), height: round(s.next.height) });
    }
    if (target && target.to) {
      const c = d.start[0].c;
      target.from.band.components = target.from.band.components.filter(x => x !== c);
      if (!target.to.band.components) target.to.band.components = [];
      const rect = target.el.getBoundingClientRect();
      c.top = Math.max(0, snap((e.clientY - rect.top) / scale()));
      target.to.band.components.push(c);
    }
  });
}

function onKey(e) {
  const typing = e.target.closest('input, textarea, select');
  if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'z' && !typing) { e.preventDefault(); undo(); return; }
  if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'y' && !typing) { e.preventDefault(); redo(); return; }
  if (typing) return;
  if (e.key === 'Delete') { removeSelected(); return; }
  const arrows = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
  if (arrows[e.key] && state.selected.length) {
    e.preventDefault();
    const step = e.shiftKey ? 5 : SNAP;
    change(() => {
      for (const c of selectedComponents()) {
        c.left = round(Math.max(0, num(c.left, 0) + arrows[e.key][0] * step));
        c.top = round(Math.max(0, num(c.top, 0) + arrows[e.key][1] * step));
      }
    });
  }
}

// ---- preview, save, close ------------------------------------------------------------

let previewUrl = null;

async function preview() {
  status('Gerando a visualização...');
  try {
    const res = await call('POST', '/api/previa', state.doc);
    const blob = await res.blob();
    if (previewUrl) URL.revokeObjectURL(previewUrl);
    previewUrl = URL.createObjectURL(blob);
    document.getElementById('previa-pdf').src = previewUrl;
    document.getElementById('previa').hidden = false;
    document.body.dataset.preview = previewUrl;
    status('Visualização pronta (' + Math.round(blob.size / 1024) + ' KB).');
  } catch (err) {
    status('Não foi possível visualizar: ' + err.message, true);
  }
}

async function save() {
  status('Gravando...');
  try {
    await call('POST', '/api/salvar', state.doc);
    status('Relatório gravado.');
    document.body.dataset.saved = String(Date.now());
  } catch (err) {
    status('Não foi possível gravar: ' + err.message, true);
  }
}

async function answer(resposta) {
  document.getElementById('pergunta').hidden = true;
  try {
    const res = await call('POST', '/api/fechar', { leiaute: state.doc, resposta });
    const r = await res.json();
    if (r.fechado) {
      state.closed = true;
      document.getElementById('encerrado').hidden = false;
      status('Designer fechado.');
    } else {
      status('O designer continua aberto.');
    }
  } catch (err) {
    status('Não foi possível fechar: ' + err.message, true);
  }
}

// ---- start ---------------------------------------------------------------------------

async function start() {
  try {
    const res = await call('GET', '/api/relatorio');
    state.report = await res.json();
  } catch (err) {
    status('Não foi possível abrir o relatório: ' + err.message, true);
    return;
  }
  state.doc = state.report.leiaute;
  document.getElementById('titulo-relatorio').textContent =
    state.report.codigo + ' — ' + state.report.titulo;
  document.title = state.report.codigo + ' - Designer de relatórios';
  document.getElementById('pergunta-texto').textContent = state.report.pergunta;
  const on = (id, f) => document.getElementById(id).addEventListener('click', f);
  on('btn-undo', undo);
  on('btn-redo', redo);
  on('btn-add-comp', addComponent);
  on('btn-add-band', addBand);
  on('btn-add-group', addGroup);
  on('btn-delete', removeSelected);
  on('btn-preview', preview);
  on('btn-preview-close', () => { document.getElementById('previa').hidden = true; });
  on('btn-save', save);
  on('btn-close', () => { document.getElementById('pergunta').hidden = false; });
  on('btn-close-yes', () => answer('sim'));
  on('btn-close-no', () => answer('nao'));
  on('btn-close-cancel', () => answer('cancelar'));
  for (const b of document.querySelectorAll('#alinhar [data-align]')) b.addEventListener('click', () => align(b.dataset.align));
  document.getElementById('zoom').addEventListener('change', e => { state.zoom = parseFloat(e.target.value); render(); });
  document.getElementById('rolagem').addEventListener('scroll', drawRulers);
  document.getElementById('pagina').addEventListener('mousedown', onMouseDown);
  document.getElementById('rolagem').addEventListener('mousedown', e => { if (e.target.id === 'rolagem') onMouseDown(e); });
  window.addEventListener('mousemove', onMouseMove);
  window.addEventListener('mouseup', onMouseUp);
  window.addEventListener('keydown', onKey);
  window.addEventListener('resize', drawRulers);
  window.addEventListener('beforeunload', e => { if (!state.closed) { e.preventDefault(); e.returnValue = ''; } });
  render();
  document.body.dataset.ready = '1';
  status('Relatório aberto. Clique num componente para editá-lo; arraste para mover.');
}

start();
