// Source: github.com/NDXDeveloper/formation-freepascal-lazarus-fondamentaux, 05-types-donnees-structures/exemples/03-remplacer-mot.pas (MIT)
program RemplacerMot;
uses SysUtils;
var
  texte, ancien, nouveau: String;
  position: Integer;
begin
  texte := 'J''aime Python. Python est génial.';
  ancien := 'Python';
  nouveau := 'Pascal';

  WriteLn('Texte original : ', texte);

  repeat
    position := Pos(ancien, texte);
    if position > 0 then
    begin
      Delete(texte, position, Length(ancien));
      Insert(nouveau, texte, position);
    end;
  until position = 0;

  WriteLn('Texte modifié : ', texte);
end.
