// expected output worked out by hand
// The Ansi comparisons sort as the pt-BR locale does (letters before accents before case,
// lower case first); Free Pascal on Linux compares code points. The plain forms stay ordinal.
program LocaleCompare;
uses SysUtils;
begin
  WriteLn(AnsiCompareStr('a', 'B'), ' ', AnsiCompareStr('a', 'A'), ' ', AnsiCompareStr('B', 'a'),
    ' ', BoolToStr(CompareStr('a', 'B') > 0, True));
  WriteLn(AnsiCompareText('ábaco', 'abacate'), ' ', AnsiCompareText('ação', 'acao'), ' ',
    AnsiCompareText('ÁRVORE', 'árvore'), ' ', AnsiCompareText('Zebra', 'águia'));
  WriteLn(AnsiCompareStr('maçã', 'maca'), ' ', AnsiCompareStr('10', 'a'), ' ',
    AnsiCompareText('-', '0'));
end.
