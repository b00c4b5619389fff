// Source: github.com/NDXDeveloper/formation-freepascal-lazarus-fondamentaux, 07-unites-organisation-code/exemples/07-strutils-chaines.pas (MIT)
{$mode objfpc}{$H+}
program StrUtilsChaines;

uses
  SysUtils, StrUtils;

var
  texte, resultat: String;

begin
  texte := 'Bonjour le monde';

  resultat := LeftStr(texte, 7);    // 'Bonjour'
  WriteLn('LeftStr : ', resultat);

  resultat := RightStr(texte, 5);   // 'monde'
  WriteLn('RightStr : ', resultat);

  resultat := MidStr(texte, 9, 2);  // 'le'
  WriteLn('MidStr : ', resultat);

  resultat := ReverseString(texte);  // 'ednom el ruojnoB'
  WriteLn('ReverseString : ', resultat);

  resultat := StringReplace(texte, 'monde', 'Pascal', [rfReplaceAll]);
  WriteLn('StringReplace : ', resultat);  // 'Bonjour le Pascal'

  if AnsiContainsStr(texte, 'monde') then
    WriteLn('Le texte contient "monde"');

  resultat := DupeString('Ha', 3);  // 'HaHaHa'
  WriteLn('DupeString : ', resultat);
end.
