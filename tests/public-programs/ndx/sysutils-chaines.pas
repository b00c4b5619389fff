// Source: github.com/NDXDeveloper/formation-freepascal-lazarus-fondamentaux, 07-unites-organisation-code/exemples/07-sysutils-chaines.pas (MIT)
{$mode objfpc}{$H+}
program SysUtilsChaines;

uses
  SysUtils;

var
  texte, maj, min: String;
  i: Integer;

begin
  texte := '  Bonjour le Monde  ';

  maj := UpperCase(texte);     // '  BONJOUR LE MONDE  '
  min := LowerCase(texte);     // '  bonjour le monde  '
  WriteLn('Majuscules : ', maj);
  WriteLn('Minuscules : ', min);

  texte := Trim(texte);        // 'Bonjour le Monde'
  WriteLn('Trim : ', texte);

  i := StrToInt('123');        // 123
  WriteLn('StrToInt : ', i);

  texte := IntToStr(456);      // '456'
  WriteLn('IntToStr : ', texte);

  texte := Format('J''ai %d ans', [25]);  // 'J'ai 25 ans'
  WriteLn('Format : ', texte);
end.
