program StrUtilsCases;
uses SysUtils, StrUtils;

function B(V: Boolean): string;
begin
  Result := BoolToStr(V, True);
end;

begin
  WriteLn('[', LeftStr('coração', 3), '] [', RightStr('coração', 3), '] [', MidStr('coração', 3, 3),
    '] [', LeftStr('ab', 5), '] [', RightStr('ab', 5), '] [', LeftStr('ab', 0), '] [',
    MidStr('abc', 0, 2), ']');
  WriteLn(ReverseString('abc de'), ' ', ReverseString(''), '|');
  WriteLn(B(ContainsStr('Nota Fiscal', 'Fis')), ' ', B(ContainsStr('Nota Fiscal', 'fis')), ' ',
    B(ContainsText('Nota Fiscal', 'FIS')), ' ', B(ContainsText('Ação', 'AÇÃ')));
  WriteLn(B(StartsStr('No', 'Nota')), ' ', B(StartsStr('no', 'Nota')), ' ',
    B(StartsText('no', 'Nota')), ' ', B(StartsText('Notas', 'Nota')));
  WriteLn(B(EndsStr('.txt', 'a.txt')), ' ', B(EndsStr('.TXT', 'a.txt')), ' ',
    B(EndsText('.TXT', 'a.txt')), ' ', B(EndsText('xa.txt', 'a.txt')));
  WriteLn(B(AnsiStartsText('ação', 'AÇÃO final')), ' ', B(AnsiEndsText('FINAL', 'ação final')),
    ' ', B(AnsiContainsText('Ação final', 'ÇÃO F')));
  WriteLn(AnsiReplaceStr('a-b-c', '-', '+'), ' ', AnsiReplaceText('Casa CASA casa', 'casa', 'lar'),
    ' ', ReplaceStr('aaa', 'a', 'bb'), ' ', ReplaceText('xXx', 'X', '.'));
  WriteLn(DupeString('ab', 3), '|', DupeString('x', 0), '|', DupeString('x', -2), '|');
  WriteLn(IfThen(True, 'sim', 'não'), ' ', IfThen(False, 'sim', 'não'), ' [', IfThen(False, 'sim'), ']');
  WriteLn(AnsiIndexStr('b', ['a', 'b', 'c']), ' ', AnsiIndexStr('B', ['a', 'b']), ' ',
    AnsiIndexText('B', ['a', 'b']), ' ', B(AnsiMatchStr('c', ['a', 'b'])), ' ',
    B(MatchText('A', ['a'])));
  WriteLn(PosEx('a', 'banana'), ' ', PosEx('a', 'banana', 3), ' ', PosEx('a', 'banana', 7), ' ',
    PosEx('na', 'banana', 4));
  WriteLn(StuffString('abcdef', 2, 3, 'XY'), ' ', AnsiPos('n', 'banana'), ' ',
    LastDelimiter('\.', 'C:\dados\arq.tar.gz'), ' ', LastDelimiter('/', 'abc'));
end.
