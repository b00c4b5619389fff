program StringBasics;
uses SysUtils;
var
  S: string;
begin
  S := '  Conta Corrente  ';
  WriteLn('[', Trim(S), '] [', TrimLeft(S), '] [', TrimRight(S), ']');
  WriteLn(Copy('abcdef', 2, 3), ' ', Copy('abc', 3, 10), ' [', Copy('abc', 5, 1), ']');
  WriteLn(Pos('lo', 'hello world'), ' ', Pos('z', 'abc'), ' ', Length('coração'));
  WriteLn(UpperCase('ação'), ' ', AnsiUpperCase('ação'), ' ', AnsiLowerCase('ÁÉÇ'));
  WriteLn(StringReplace('a-b-c', '-', '+', [rfReplaceAll]), ' ',
    StringReplace('aAa', 'a', 'x', [rfReplaceAll, rfIgnoreCase]), ' ',
    StringReplace('a-b-c', '-', '+', []));
  WriteLn(QuotedStr('d''Ávila'), ' ', StringOfChar('*', 4), ' ', IntToStr(-45));
  S := 'abcdef';
  Delete(S, 2, 2);
  Insert('XY', S, 3);
  WriteLn(S, ' ', CompareText('abc', 'ABC'), ' ', BoolToStr(SameText('Abc', 'aBC'), True));
end.
