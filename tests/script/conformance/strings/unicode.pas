// expected output worked out by hand
// Text with accented letters, counted in characters as Delphi's strings count them; Free
// Pascal's StrUtils and AnsiPos count the bytes of UTF-8.
program UnicodeText;
uses SysUtils, StrUtils;
begin
  WriteLn(ReverseString('Pão de queijo'), ' ', AnsiReverseString('ação'));
  WriteLn(AnsiPos('ã', 'maçã'), ' ', Pos('ç', 'coração'), ' ', Length('coração'), ' ',
    Copy('coração', 5, 2), ' ', RightStr('maçã', 2), ' ', StuffString('ação', 2, 1, 'X'));
  WriteLn(UpperCase('ação'), ' ', AnsiUpperCase('ação'), ' ', LowerCase('ÁÉ'), ' ',
    AnsiLowerCase('ÁÉ'));
end.
