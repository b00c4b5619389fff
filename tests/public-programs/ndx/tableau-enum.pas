// Source: github.com/NDXDeveloper/formation-freepascal-lazarus-fondamentaux, 05-types-donnees-structures/exemples/07-tableau-enum.pas (MIT)
program TableauEnum;
type
  TJourSemaine = (Lundi, Mardi, Mercredi, Jeudi, Vendredi, Samedi, Dimanche);

var
  temperatures: array[TJourSemaine] of Real;
  jour: TJourSemaine;
begin
  for jour := Lundi to Dimanche do
  begin
    Write('Température pour ');
    case jour of
      Lundi: Write('lundi');
      Mardi: Write('mardi');
      Mercredi: Write('mercredi');
      Jeudi: Write('jeudi');
      Vendredi: Write('vendredi');
      Samedi: Write('samedi');
      Dimanche: Write('dimanche');
    end;
    Write(' : ');
    ReadLn(temperatures[jour]);
  end;

  WriteLn;
  WriteLn('Températures de la semaine :');
  for jour := Lundi to Dimanche do
    WriteLn('  ', Ord(jour) + 1, '. ', temperatures[jour]:0:1, ' °C');
end.
