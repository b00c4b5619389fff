program SysUtilsText;
uses SysUtils;

function B(V: Boolean): string;
begin
  Result := BoolToStr(V, True);
end;

begin
  WriteLn('[', Trim(#9' a b '#13#10), '] [', TrimLeft('  a '), '] [', TrimRight(' a  '), ']');
  WriteLn(UpperCase('ação Ok'), ' ', LowerCase('AÇÃO Ok'), ' ', AnsiUpperCase('ação ok'), ' ',
    AnsiLowerCase('AÇÃO OK'));
  WriteLn(B(CompareStr('a', 'b') < 0), ' ', B(CompareStr('b', 'a') > 0), ' ', CompareStr('a', 'a'),
    ' ', CompareText('ABC', 'abc'), ' ', B(CompareText('a', 'B') < 0));
  WriteLn(B(SameText('Abc', 'aBC')), ' ', B(SameStr('Abc', 'abc')), ' ',
    B(AnsiSameText('AÇÃO', 'ação')), ' ', B(AnsiSameStr('ação', 'ação')));
  WriteLn(AnsiCompareText('ação', 'AÇÃO'), ' ', AnsiCompareText('abc', 'abd'), ' ',
    AnsiCompareText('b', 'A'), ' ', AnsiCompareStr('abc', 'abc'));
  WriteLn(QuotedStr('d''Ávila'), ' ', QuotedStr(''), ' ', AnsiQuotedStr('a"b', '"'));
  WriteLn(StringReplace('a-b-c', '-', '+', [rfReplaceAll]), ' ',
    StringReplace('aAa', 'a', 'x', [rfReplaceAll, rfIgnoreCase]), ' ',
    StringReplace('a-b-c', '-', '+', []), ' ', StringReplace('abc', '', 'x', [rfReplaceAll]));
  WriteLn(StringOfChar('*', 4), '|', StringOfChar('-', 0), '|', Copy('abc', 2, 100), '|',
    Pos('c', 'abcabc'), ' ', Pos('c', 'abcabc', 4));
end.
