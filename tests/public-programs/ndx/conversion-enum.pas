// Source: github.com/NDXDeveloper/formation-freepascal-lazarus-fondamentaux, 05-types-donnees-structures/exemples/07-conversion-enum.pas (MIT)
program ConversionEnum;
type
  TJourSemaine = (Lundi, Mardi, Mercredi, Jeudi, Vendredi, Samedi, Dimanche);

function JourEnString(jour: TJourSemaine): String;
begin
  case jour of
    Lundi:    JourEnString := 'Lundi';
    Mardi:    JourEnString := 'Mardi';
    Mercredi: JourEnString := 'Mercredi';
    Jeudi:    JourEnString := 'Jeudi';
    Vendredi: JourEnString := 'Vendredi';
    Samedi:   JourEnString := 'Samedi';
    Dimanche: JourEnString := 'Dimanche';
  end;
end;

var
  jour: TJourSemaine;
begin
  jour := Mercredi;
  WriteLn('Aujourd''hui c''est ', JourEnString(jour));

  for jour := Lundi to Dimanche do
    WriteLn(JourEnString(jour));
end.
