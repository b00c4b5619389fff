object Obj: TClasse
  I8 = 1
  I16 = -200
  I32 = 70000
  Hex = $FF
  I64 = -5000000000
  F = 1.5
  E = -2.5E-003
  S = 0.75s
  C = 12.5c
  D = 45000.5d
  Str = 'It''s'#13#10'ok' +
    ' mais'
  W = 'S'#227'o Jos'#233#8364#55357#56832
  Id = Form1.Tabela
  B = True
  N = nil
  Set = [fsBold, fsItalic]
  L = (
    1
    'a'
    (2))
  Col = <
    item
      Nome = 'x'
    end
    item [3]
    end>
  Bin = {0A1BFF00}
  object Filho: TppLabel
    Caption = 'x'
  end
  inherited Herdado: TppLine [1]
  end
  inline Quadro: TFrame
  end
end
