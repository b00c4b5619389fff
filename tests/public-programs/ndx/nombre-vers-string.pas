// Source: github.com/NDXDeveloper/formation-freepascal-lazarus-fondamentaux, 05-types-donnees-structures/exemples/03-nombre-vers-string.pas (MIT)
program NombreVersString;
uses SysUtils;
var
  nombre: Integer;
  texte: String;
begin
  nombre := 42;

  // Méthode 1 : IntToStr
  texte := IntToStr(nombre);
  WriteLn('Texte : ', texte);

  // Méthode 2 : Str
  Str(nombre, texte);
  WriteLn('Texte : ', texte);

  // Pour les réels
  texte := FloatToStr(3.14);
  WriteLn('Pi : ', texte);
end.
