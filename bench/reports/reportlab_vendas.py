#!/usr/bin/python3
"""The sales report of relatorio_bench.cpp written with ReportLab, the fast way: straight on
the canvas, Liberation fonts embedded, "Página X de Y" through the usual numbered canvas that
keeps each page's state and completes the footers when it saves.

    reportlab_vendas.py vendas.tsv saida.pdf

prints the processor seconds and the elapsed seconds taken after reading the rows (on a shared
machine the processor time is the fair measure).
"""
import datetime
import sys
import time

from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

MM = 72.0 / 25.4
FONTES = "/usr/share/fonts/truetype/liberation2/"


class CanvasNumerado(canvas.Canvas):
    def __init__(self, *args, **kwargs):
        canvas.Canvas.__init__(self, *args, **kwargs)
        self._paginas = []

    def showPage(self):
        self._paginas.append(dict(self.__dict__))
        self._startPage()

    def save(self):
        total = len(self._paginas)
        for estado in self._paginas:
            self.__dict__.update(estado)
            self.setFont("LS", 8)
            self.drawRightString(200 * MM, 297 * MM - 292 * MM + 1 * MM,
                                 "Página %d de %d" % (self._pageNumber, total))
            canvas.Canvas.showPage(self)
        canvas.Canvas.save(self)


def valor(v):
    return ("%.2f" % v).replace(".", ",") if v < 1000 else \
        "{:,.2f}".format(v).replace(",", "X").replace(".", ",").replace("X", ".")


def main():
    pdfmetrics.registerFont(TTFont("LS", FONTES + "LiberationSans-Regular.ttf"))
    pdfmetrics.registerFont(TTFont("LSB", FONTES + "LiberationSans-Bold.ttf"))
    origem = datetime.date(1899, 12, 30)
    linhas = []
    with open(sys.argv[1], encoding="utf-8") as f:
        for l in f:
            d, p, c, v, val = l.rstrip("\n").split("\t")
            linhas.append((origem + datetime.timedelta(days=int(d)), int(p), c, v, float(val)))

    inicio, inicio_cpu = time.perf_counter(), time.process_time()
    altura = 297 * MM
    topo_util, fundo_util = 10 * MM, (297 - 10 - 6) * MM
    c = CanvasNumerado(sys.argv[2], pagesize=(210 * MM, altura))
    c.setTitle("Vendas por dia")
    y = [0.0]

    def cabecalho():
        c.setFont("LSB", 12)
        c.drawCentredString(105 * MM, altura - (10 + 5) * MM, "Vendas por dia")
        c.setFont("LSB", 8)
        for x, t, direita in ((10, "Data", False), (32 + 16, "Pedido", True), (52, "Cliente", False),
                              (125, "Vendedor", False), (165 + 35, "Valor", True)):
            (c.drawRightString if direita else c.drawString)(x * MM, altura - 23.5 * MM, t)
        c.line(10 * MM, altura - 25 * MM, 200 * MM, altura - 25 * MM)
        y[0] = topo_util + 16 * MM

    def cabe(h):
        if y[0] + h > fundo_util:
            c.showPage()
            cabecalho()

    cabecalho()
    dia_atual, soma = None, 0.0
    for i, (d, p, cli, vend, val) in enumerate(linhas):
        if d != dia_atual:
            if dia_atual is not None:
                cabe(7 * MM)
                c.setFont("LSB", 8)
                c.drawString(125 * MM, altura - y[0] - 3.5 * MM, "Total do dia")
                c.drawRightString(200 * MM, altura - y[0] - 3.5 * MM, valor(soma))
                y[0] += 7 * MM
            dia_atual, soma = d, 0.0
            cabe(6 * MM)
            c.setFont("LSB", 8)
            c.drawString(10 * MM, altura - y[0] - 3.5 * MM, "Dia:")
            c.drawString(20 * MM, altura - y[0] - 3.5 * MM, d.strftime("%d/%m/%Y"))
            y[0] += 6 * MM
        cabe(4.5 * MM)
        soma += val
        base = altura - y[0] - 3.5 * MM
        c.setFont("LS", 8)
        c.drawString(10 * MM, base, d.strftime("%d/%m/%Y"))
        c.drawRightString(48 * MM, base, str(p))
        c.drawString(52 * MM, base, cli)
        c.drawString(125 * MM, base, vend)
        c.drawRightString(200 * MM, base, valor(val))
        y[0] += 4.5 * MM
    if dia_atual is not None:
        cabe(7 * MM)
        c.setFont("LSB", 8)
        c.drawString(125 * MM, altura - y[0] - 3.5 * MM, "Total do dia")
        c.drawRightString(200 * MM, altura - y[0] - 3.5 * MM, valor(soma))
    c.showPage()
    c.save()
    print("%.6f %.6f" % (time.process_time() - inicio_cpu, time.perf_counter() - inicio))


if __name__ == "__main__":
    main()
